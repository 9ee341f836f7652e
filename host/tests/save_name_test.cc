/*
 * Checks that a chosen path ends in an extension that suits the purpose. A suitable one is kept
 * with its case; otherwise the suggested name's extension is added if it suits, else md for "save"
 * and html for "export".
 */
#include "save_name.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

// An unsuitable extension is added to, not replaced: report.pdf becomes report.pdf.md. Slashes at
// the end are dropped first, and "/" alone takes the suggested name, or Untitled if that is empty.
TEST(SaveName, AlwaysEndsInAWritableExtension) {
  struct Case {
    const char* chosen;
    const char* suggested;
    const char* purpose;
    const char* saved;
  } cases[] = {
      {"/d/notes", "Untitled.md", "save", "/d/notes.md"},
      {"/d/report.pdf", "Untitled.md", "save", "/d/report.pdf.md"},
      {"/d/Notes.MD", "Untitled.md", "save", "/d/Notes.MD"},
      {"/d/data", "notes.json", "save", "/d/data.json"},
      {"/d/data", "notes.JSON", "save", "/d/data.JSON"},
      {"/d/data", "picture.png", "save", "/d/data.md"},
      {"/d/app.log", "app.log", "save", "/d/app.log.md"},
      {"/d/data", "app.log", "save", "/d/data.md"},
      {"/d/page.htm", "doc.html", "export", "/d/page.htm"},
      {"/d/page", "doc.html", "export", "/d/page.html"},
      {"/d/page.md", "doc.html", "export", "/d/page.md.html"},
      {"/d/notes.md/", "Untitled.md", "save", "/d/notes.md"},
      {"/d/notes//", "doc.txt", "save", "/d/notes.txt"},
      {"/d/page/", "doc.html", "export", "/d/page.html"},
      {"/", "doc.txt", "save", "/doc.txt"},
      {"/", "", "save", "/Untitled.md"},
      {"/", "", "export", "/Untitled.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(fix_save_extension(c.chosen, c.suggested, c.purpose), c.saved) << c.chosen;
}

}  // namespace
}  // namespace nivra
