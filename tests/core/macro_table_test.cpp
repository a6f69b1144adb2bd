#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "src/lib.h"

namespace vornix {
namespace {

struct TextRow {
  std::string name;
  MacroKind kind;
};

// The rows of src/macros.def as the bridge and the fuzz build read it: as text, a row being a
// line that starts with a row's macro.
std::vector<TextRow> rows_as_text() {
  std::ifstream in(VORNIX_SOURCE_DIR "/src/macros.def");
  EXPECT_TRUE(in) << "cannot read src/macros.def";
  struct Opening {
    std::string_view text;
    MacroKind kind;
  };
  const Opening kOpenings[] = {{"VORNIX_ATTRIBUTE(", MacroKind::Attribute},
                               {"VORNIX_FUNCTION_LIKE(", MacroKind::FunctionLike}};
  std::vector<TextRow> rows;
  for (std::string line; std::getline(in, line);) {
    for (const Opening& opening : kOpenings) {
      if (!line.starts_with(opening.text)) continue;
      size_t begin = line.find_first_not_of(' ', opening.text.size());
      size_t end = line.find_first_of(",) \t\r", begin);
      rows.push_back({line.substr(begin, end - begin), opening.kind});
    }
  }
  return rows;
}

// The table comes out of the preprocessor: a row that the text readers miss or see where the
// compiler does not (indented, split over lines, inside a comment or an #if) would give the
// bridge another index than the core's.
TEST(MacroTable, IsTheListReadAsText) {
  std::vector<TextRow> rows = rows_as_text();
  ASSERT_EQ(rows.size(), kMacroTable.size());
  std::set<std::string> names;
  for (uint32_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, kMacroTable[i].name) << "row " << i;
    EXPECT_EQ(rows[i].kind, kMacroTable[i].kind) << rows[i].name;
    EXPECT_TRUE(names.insert(rows[i].name).second) << rows[i].name << " is listed twice";
    EXPECT_EQ(find_macro(rows[i].name), static_cast<int>(i));
    EXPECT_EQ(input_streams(i), rows[i].kind == MacroKind::Attribute ? 2U : 1U) << rows[i].name;
  }
  EXPECT_EQ(find_macro("main_multi"), -1);  // an entry function, not a macro
  EXPECT_EQ(input_streams(kMacroCount), 0U);
}

}  // namespace
}  // namespace vornix
