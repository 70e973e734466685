/*
 * Rewrites a grid's cell text after a click on one cell and returns the whole text. The text is
 * split at CR into rows and the clicked row at TAB into cells. Each cell of that row is taken
 * apart into size prefix, alignment mark and body, so that only the body is judged and changed.
 * The clicked cell's new body is worked out first, because its outcome helps decide whether the
 * row's other single choices lose their mark.
 */
#include "layouts/grid_cell_text.h"

#include <string>
#include <vector>

#include "core/program_values.h"
#include "core/server_value.h"
#include "platform/requester.h"

namespace layouts {

namespace {

// Empty parts are kept and at least one part is returned, so an empty text gives one empty part
// and positions stay countable.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// Empty parts at the end vanish: "a", "", "" joins to "a", while "", "a" keeps its leading
// separator.
std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  while (!out.empty() && out.back() == separator) out.pop_back();
  return out;
}

// A cell taken apart: its size prefix "#...#", its alignment mark and the rest.
struct CellParts {
  std::string prefix;
  std::string align;
  std::string body;
};

CellParts TakeApart(const std::string& cell) {
  CellParts parts;
  std::string rest = cell;
  if (rest.size() > 1 && rest[0] == '#') {
    const std::size_t close = rest.find('#', 1);
    if (close != std::string::npos) {
      parts.prefix = rest.substr(0, close + 1);
      rest.erase(0, close + 1);
    }
  }
  if (!rest.empty() && (rest[0] == '<' || rest[0] == '>')) {
    parts.align = rest.substr(0, 1);
    rest.erase(0, 1);
  }
  parts.body = rest;
  return parts;
}

// The clicked cell's new body; keep is set when the click leaves the row's
// other choices alone.
std::string Clicked(const std::string& body, bool& keep) {
  if (!body.empty() && body[0] == '$') {
    const std::string typed =
        plat::InputRequester(core::ProgramTitle, "Enter text for cell", core::DecodeServerValue(body.substr(1)));
    // keep stays false even for an empty answer, so the row's single choices are unmarked either
    // way.
    return typed.empty() ? body : "$" + core::EncodeServerValue(typed);
  }
  if (body.find('/') != std::string::npos) {
    std::vector<std::string> choices = Split(body, '/');
    // The size stands for "no mark found" and makes next fall back to 0. All marks are removed and
    // the first one counts: "a/=b/c" gives marked 1 and next 2, so "a/b/=c".
    std::size_t marked = choices.size();
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (!choices[i].empty() && choices[i][0] == '=') {
        choices[i].erase(0, 1);
        if (marked == choices.size()) marked = i;
      }
    }
    const std::size_t next = marked + 1 < choices.size() ? marked + 1 : 0;
    choices[next] = "=" + choices[next];
    std::string out;
    for (std::size_t i = 0; i < choices.size(); ++i) out += (i > 0 ? "/" : "") + choices[i];
    return out;
  }
  if (!body.empty() && body[0] == '~') return "=" + body.substr(1);
  keep = true;
  return body;
}

}  // namespace

std::string EditGridCellText(std::string_view cellText, std::int32_t column, std::int32_t row) {
  std::string text;
  for (char c : cellText)
    if (c != '\n') text += c;
  std::vector<std::string> lines = Split(text, '\r');
  if (row < 1 || static_cast<std::size_t>(row) > lines.size()) return Join(lines, '\r');
  std::vector<std::string> cells = Split(lines[std::size_t(row - 1)], '\t');
  if (column < 1 || static_cast<std::size_t>(column) > cells.size()) {
    lines[std::size_t(row - 1)] = Join(cells, '\t');
    return Join(lines, '\r');
  }
  const CellParts target = TakeApart(cells[std::size_t(column - 1)]);
  const bool targetHasAlternatives = target.body.find('/') != std::string::npos;
  bool keep = false;
  cells[std::size_t(column - 1)] = target.prefix + target.align + Clicked(target.body, keep);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The clicked cell may just have become "=x" and must not be turned back into "~x".
    if (i == std::size_t(column - 1)) continue;
    CellParts other = TakeApart(cells[i]);
    if (!keep && !targetHasAlternatives && !other.body.empty() && other.body[0] == '=' &&
        other.body.find('/') == std::string::npos)
      other.body[0] = '~';
    cells[i] = other.prefix + other.align + other.body;
  }
  lines[std::size_t(row - 1)] = Join(cells, '\t');
  return Join(lines, '\r');
}

}  // namespace layouts
