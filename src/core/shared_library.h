#pragma once
// A system library opened when it is first needed rather than when the
// program starts. Each user keeps a table of the library's functions, typed
// from the library's own header and filled with LoadSharedLibrary:
//
//   #define FOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct FooApi { FOO_FUNCTIONS(VELTRANO_LIBRARY_FUNCTION) };
//   LoadSharedLibrary("libfoo.so.1", error, [&api](const SharedLibraryResolver& resolve) {
//     return FOO_FUNCTIONS(VELTRANO_RESOLVE_FUNCTION) true;
//   });
//
// The library is named by its soname, a constant of the program; it stays
// loaded for the rest of the run.

#include <mutex>
#include <string>

namespace core {

// One entry of a function table: a pointer of the declared function's type.
#define VELTRANO_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// Inside a LoadSharedLibrary callback: resolves `api.name`, `resolve` and
// `api` being the callback's parameter and the table it fills.
#define VELTRANO_RESOLVE_FUNCTION(name) resolve(#name, api.name) &&

class SharedLibraryResolver {
 public:
  SharedLibraryResolver(void* handle, const char* soname, std::string& error)
      : handle_(handle), soname_(soname), error_(error) {}
  // Sets `function` to the library's function `name`; false, with the error
  // set, when the library has none of that name.
  template <typename Function>
  bool operator()(const char* name, Function& function) const {
    void* symbol = Find(name);
    if (symbol == nullptr) return false;
    function = reinterpret_cast<Function>(symbol);
    return true;
  }

 private:
  void* Find(const char* name) const;
  void* handle_;
  const char* soname_;
  std::string& error_;
};

namespace detail {
void* OpenSharedLibrary(const char* soname, std::string& error);
void CloseSharedLibrary(void* handle);
}  // namespace detail

// Opens `soname` and lets `resolveAll(SharedLibraryResolver)` fill the table.
// False, with a sentence naming the library and what is missing in `error`,
// when the library cannot be loaded or lacks a function; it is then closed.
template <typename ResolveAll>
bool LoadSharedLibrary(const char* soname, std::string& error, ResolveAll resolveAll) {
  void* handle = detail::OpenSharedLibrary(soname, error);
  if (handle == nullptr) return false;
  if (resolveAll(SharedLibraryResolver(handle, soname, error))) return true;
  detail::CloseSharedLibrary(handle);
  return false;
}

// A function table loaded on its first use, from whichever thread comes
// first; kept as a function's static:
//   static LibraryOnFirstUse<FooApi> foo("libfoo.so.1", LoadFooLibrary);
//   return foo.Get(error);
// `setUp`, when given, runs once after a successful load.
template <typename Api>
class LibraryOnFirstUse {
 public:
  using Loader = bool (*)(const char* soname, Api& api, std::string& error);
  using SetUp = void (*)(const Api& api);
  LibraryOnFirstUse(const char* soname, Loader load, SetUp setUp = nullptr)
      : soname_(soname), load_(load), setUp_(setUp) {}

  // The table; null when the library could not be loaded, `error` (when
  // given) then saying why.
  const Api* Get(std::string* error) {
    std::call_once(once_, [this] {
      loaded_ = load_(soname_, api_, failure_);
      if (loaded_ && setUp_ != nullptr) setUp_(api_);
    });
    if (!loaded_ && error != nullptr) *error = failure_;
    return loaded_ ? &api_ : nullptr;
  }

 private:
  const char* soname_;
  Loader load_;
  SetUp setUp_;
  std::once_flag once_;
  Api api_;
  std::string failure_;
  bool loaded_ = false;
};

}  // namespace core
