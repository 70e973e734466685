#include <cstdio>

int main() {
  std::puts("This build holds the program's foundation; the program cannot start yet.");
  return 0;
}
