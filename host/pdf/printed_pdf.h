// Finishing a PDF that the web engine printed: the engine writes pages only, with every font
// whole, no outline and no links.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

// A place in the printed document that the finished PDF points at or from, in the order of
// the document: a heading (level 1 to 6), a link (href a "#id" or a web address) or the
// element an internal link leads to (id). `text` is what the page shows there, which is how
// the place is found again on the printed pages.
struct PrintMark {
  std::string text;
  int level = 0;
  std::string id;
  std::string href;
};

// The marks written by the print page as a JSON array of objects with the fields above;
// nothing when the text is not such an array.
std::optional<std::vector<PrintMark>> parse_print_marks(std::string_view json);

struct FinishedPdf {
  std::string bytes;
  std::string error;  // empty when the PDF was finished
};

// The PDF with each embedded font cut down to the glyphs its pages draw, an outline of the
// headings that opens with the document, a link over every link's text (to its place inside
// the document or to its web address) and "{page} / {pages}" at the foot of every page when
// there is more than one.
FinishedPdf finish_printed_pdf(std::string_view pdf, const std::vector<PrintMark>& marks);

}  // namespace nivra
