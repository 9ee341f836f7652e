/*
 * Runs the finishing step for printed PDFs on small files made here, then reads the results back:
 * the outline, names, links and fonts with qpdf, the page text with poppler, the glyph shapes with
 * HarfBuzz. Three tests share one three-page document and one list of marks, which must be changed
 * together because the marks follow the order of the text. The font test builds its own page,
 * since it needs one whole font program behind two fonts.
 */
#include "printed_pdf.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <hb.h>
#include <poppler.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <memory>
#include <sstream>

namespace nivra {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Line {
  // Counted from 0, unlike the page numbers the tests expect from the outline and the links, which
  // start at 1.
  int page;
  double size;
  double top;  // from the page's top, in points
  std::string text;
};

// An A4 PDF drawn by cairo, with each line's text where it says: a real file whose text
// poppler finds as it finds the web engine's.
std::string drawn_pdf(const std::vector<Line>& lines, int pages) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (int page = 0; page < pages; ++page) {
    for (const Line& line : lines) {
      if (line.page != page) continue;
      cairo_set_font_size(cr, line.size);
      // cairo places text by its baseline, so the font size is added to bring the line below
      // `top`: the title, with top 60 and size 24, has its baseline at 84.
      cairo_move_to(cr, 50, line.top + line.size);
      cairo_show_text(cr, line.text.c_str());
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Dropping the last reference finishes the surface and writes the end of the PDF, so `bytes` is
  // complete only after this call. The context held a reference of its own and had to go first.
  cairo_surface_destroy(surface);
  return bytes;
}

std::unique_ptr<QPDF> opened(const std::string& bytes) {
  auto pdf = std::make_unique<QPDF>();
  // qpdf reads from this buffer without copying it, so `bytes` has to outlive the returned
  // document.
  pdf->processMemoryFile("finished.pdf", bytes.data(), bytes.size());
  return pdf;
}

int page_number_of(QPDF& pdf, QPDFObjectHandle page) {
  const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Handles are compared by object number and generation, which tell whether both refer to the
    // same object in the file. A destination that is no page of the document ends as 0, which
    // matches no expected page.
    if (pages[i].getObjectHandle().getObjGen() == page.getObjGen()) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string page_text(const std::string& bytes, int index) {
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, nullptr);
  // The document keeps its own reference to the data, so this one can be dropped at once.
  g_bytes_unref(data);
  PopplerPage* page = poppler_document_get_page(document, index);
  gchar* text = poppler_page_get_text(page);
  std::string result = text;
  g_free(text);
  g_object_unref(page);
  g_object_unref(document);
  return result;
}

// Titles, levels and pages of the outline, depth first.
void outline_of(QPDF& pdf, std::vector<QPDFOutlineObjectHelper> items, int level,
                std::vector<std::tuple<std::string, int, int>>& out) {
  for (auto& item : items) {
    // A heading is stored before its kids, so the flat list has the headings in reading order,
    // with the nesting kept only in the level.
    out.emplace_back(item.getTitle(), level, page_number_of(pdf, item.getDestPage()));
    outline_of(pdf, item.getKids(), level + 1, out);
  }
}

// "Woodland" stands twice in the text of the first page, and its heading comes on the second. A
// plain search for the first match would therefore send the outline and the link to the wrong
// page.
const std::vector<Line> kDocument = {
    {0, 24, 60, "Field guide"},
    {0, 11, 100, "Birds are listed by their calls.[1] See Woodland first."},
    {0, 18, 140, "Shore"},
    {0, 11, 180, "The Shore birds come first, then Woodland ones."},
    {1, 18, 60, "Woodland"},
    {1, 14, 100, "Owls"},
    {1, 11, 140, "The owl calls at night, see https://example.org/owls for more."},
    {2, 18, 60, "Marsh"},
    {2, 9, 700, "1. Heard at dawn. \u21a9"},
};

// A level makes a mark a heading for the outline, an id makes it a place that links can name, and
// an href makes it a link; "[1]" is both a place and a link. The link "Woodland" stands before the
// headings "Shore" and "Woodland" because the sentence holding it does. Moving a mark out of the
// order of the text would change which match it should get.
const std::vector<PrintMark> kMarks = {
    {.text = "Field guide", .level = 1, .id = "h-field-guide"},
    {.text = "[1]", .id = "fnref1", .href = "#fn1"},
    {.text = "Woodland", .href = "#h-woodland"},
    {.text = "Shore", .level = 2, .id = "h-shore"},
    {.text = "Woodland", .level = 2, .id = "h-woodland"},
    {.text = "Owls", .level = 3, .id = "h-owls"},
    {.text = "https://example.org/owls", .href = "https://example.org/owls"},
    {.text = "Marsh", .level = 2, .id = "h-marsh"},
    {.text = "Heard at dawn.", .id = "fn1"},
    {.text = "\u21a9", .href = "#fnref1"},
};

TEST(PrintedPdf, OutlinesTheHeadingsAtTheirLevelsAndPagesAndOpensWithTheOutline) {
  const FinishedPdf finished = finish_printed_pdf(drawn_pdf(kDocument, 3), kMarks);
  ASSERT_EQ(finished.error, "");
  auto pdf = opened(finished.bytes);
  QPDFOutlineDocumentHelper outline(*pdf);
  std::vector<std::tuple<std::string, int, int>> items;
  outline_of(*pdf, outline.getTopLevelOutlines(), 1, items);
  // "Woodland" is passed by where the text before its heading says the word.
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"Field guide", 1, 1}, {"Shore", 2, 1}, {"Woodland", 2, 2}, {"Owls", 3, 2}, {"Marsh", 2, 3}};
  EXPECT_EQ(items, expected);
  // This value asks the viewer to show the outline panel when the file is opened.
  EXPECT_EQ(pdf->getRoot().getKey("/PageMode").getName(), "/UseOutlines");
}

TEST(PrintedPdf, LinksInternalPlacesByNameAndWebLinksByAddress) {
  const FinishedPdf finished = finish_printed_pdf(drawn_pdf(kDocument, 3), kMarks);
  ASSERT_EQ(finished.error, "");
  auto pdf = opened(finished.bytes);
  QPDFNameTreeObjectHelper names(pdf->getRoot().getKey("/Names").getKey("/Dests"), *pdf);
  std::map<std::string, int> pages_of_names;
  // The first item of a destination array is its page. "h-woodland" has to give 2, although the
  // link that leads to it is on page 1.
  for (auto [name, dest] : names) pages_of_names[name] = page_number_of(*pdf, dest.getArrayItem(0));
  const std::map<std::string, int> expected_names = {{"fn1", 3},    {"fnref1", 1},  {"h-field-guide", 1}, {"h-marsh", 3},
                                                     {"h-owls", 2}, {"h-shore", 1}, {"h-woodland", 2}};
  EXPECT_EQ(pages_of_names, expected_names);

  std::vector<std::tuple<int, std::string>> links;
  auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QPDFObjectHandle annotations = pages[i].getObjectHandle().getKey("/Annots");
    if (!annotations.isArray()) continue;
    for (auto& link : annotations.aitems()) {
      // Internal links hold a name under /Dest, web links a URI action under /A. Putting "#"
      // before the name lets both kinds be compared with the hrefs of the marks.
      const std::string target = link.hasKey("/Dest") ? "#" + link.getKey("/Dest").getUTF8Value()
                                                      : link.getKey("/A").getKey("/URI").getStringValue();
      links.emplace_back(static_cast<int>(i) + 1, target);
    }
  }
  const std::vector<std::tuple<int, std::string>> expected_links = {
      {1, "#fn1"}, {1, "#h-woodland"}, {2, "https://example.org/owls"}, {3, "#fnref1"}};
  EXPECT_EQ(links, expected_links);
}

TEST(PrintedPdf, NumbersThePagesOfALongerDocumentOnly) {
  const FinishedPdf three = finish_printed_pdf(drawn_pdf(kDocument, 3), kMarks);
  ASSERT_EQ(three.error, "");
  for (int page = 0; page < 3; ++page) {
    // The page index starts at 0 and the printed number at 1, so page 0 has to show "1 / 3".
    EXPECT_NE(page_text(three.bytes, page).find(std::to_string(page + 1) + " / 3"), std::string::npos) << page;
  }
  const FinishedPdf one = finish_printed_pdf(drawn_pdf({{0, 11, 60, "Alone"}}, 1), {});
  ASSERT_EQ(one.error, "");
  // "Alone" holds no slash, so one found here could only come from a page number.
  EXPECT_EQ(page_text(one.bytes, 0).find('/'), std::string::npos);
}

// Input that can't be read has to come back as text in `error`; an exception leaving the call
// would fail the test as well.
TEST(PrintedPdf, ReportsWhatIsNoPdf) { EXPECT_NE(finish_printed_pdf("not a PDF at all", {}).error, ""); }

std::string read_font() {
  std::ifstream in(kFontFile, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// A page as the web engine writes it: one font program, whole, behind two composite fonts
// whose codes are glyph numbers, each drawing two glyphs.
std::string whole_font_pdf(const std::string& font) {
  QPDF pdf;
  pdf.emptyPDF();
  // Made once, outside `composite`, so both font descriptors refer to the same stream object.
  QPDFObjectHandle program = QPDFObjectHandle::newStream(&pdf, font);
  // A TrueType program embedded in a PDF states its uncompressed length in /Length1.
  program.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(font.size())));
  // Builds the chain of a composite font: a Type0 font, its CID font, the descriptor and the font
  // program. The two callers pass names that differ in the tag before the plus sign, so equal
  // names can't be what shows that the fonts share a program.
  auto composite = [&](const char* name) {
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse(
        std::string("<< /Type /FontDescriptor /FontName /") + name +
        " /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>");
    descriptor.replaceKey("/FontFile2", program);
    QPDFObjectHandle cid = QPDFObjectHandle::parse(
        std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /") + name +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity >>");
    cid.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    QPDFObjectHandle type0 = QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + name +
                                                     " /Encoding /Identity-H >>");
    type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf.makeIndirectObject(cid)}));
    return pdf.makeIndirectObject(type0);
  };
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", composite("AAAAAA+DejaVuSans"));
  fonts.replaceKey("/F2", composite("BAAAAA+DejaVuSans"));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  page.replaceKey("/Resources", resources);
  // With /Identity-H and the identity glyph map, each two-byte code is a glyph number. F1 draws
  // 0x24 and 0x25, F2 draws 0x26 and 0x27; the 20 between the last two adjusts the spacing and is
  // no glyph.
  page.replaceKey("/Contents",
                  QPDFObjectHandle::newStream(
                      &pdf, "BT /F1 12 Tf 72 700 Td <00240025> Tj ET BT /F2 12 Tf 72 680 Td [<0026> 20 <0027>] TJ ET"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  // The buffer can be fetched only after write() has finished. The return below copies it into a
  // string, so the writer and the document may go.
  auto buffer = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// A glyph counts as drawn only if its box has a width. One that was emptied and one the font
// doesn't know both answer false, and so would a blank such as the space.
bool has_outline(hb_font_t* font, unsigned glyph) {
  hb_glyph_extents_t extents{};
  return hb_font_get_glyph_extents(font, glyph, &extents) && extents.width != 0;
}

TEST(PrintedPdf, EmbedsEachFontOnceWithOnlyTheGlyphsItsPagesDraw) {
  const std::string font = read_font();
  // A missing font file reads as empty text, and the test stops here instead of building a page
  // around an empty program.
  ASSERT_GT(font.size(), 100000u);
  const FinishedPdf finished = finish_printed_pdf(whole_font_pdf(font), {});
  ASSERT_EQ(finished.error, "");
  auto pdf = opened(finished.bytes);
  QPDFObjectHandle fonts =
      QPDFPageDocumentHelper(*pdf).getAllPages().front().getObjectHandle().getKey("/Resources").getKey("/Font");
  auto program_of = [&](const char* name) {
    return fonts.getKey(name).getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor").getKey("/FontFile2");
  };
  // Both fonts must still point at one stream object; two equal copies would have different object
  // numbers and fail.
  EXPECT_EQ(program_of("/F1").getObjGen(), program_of("/F2").getObjGen());
  // This decode level undoes general filters such as Flate, so the size below is that of the font
  // program itself and not of its compressed form.
  auto data = program_of("/F1").getStreamData(qpdf_dl_generalized);
  EXPECT_LT(data->getSize(), font.size() / 10);

  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->getBuffer()), static_cast<unsigned>(data->getSize()),
                                   HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* subset = hb_font_create(face);
  // The page's codes are glyph numbers, so the subset has to keep the old numbers. The set joins
  // what both fonts draw, since one program now serves the two; 0x28, the next number, is drawn by
  // neither and must be empty.
  for (unsigned glyph : {0x24u, 0x25u, 0x26u, 0x27u}) EXPECT_TRUE(has_outline(subset, glyph)) << glyph;
  EXPECT_FALSE(has_outline(subset, 0x28));
  hb_font_destroy(subset);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

TEST(PrintedPdf, ReadsTheMarksThePageWrites) {
  const auto marks = parse_print_marks(
      R"([{"text":"Intro","level":1,"id":"h-intro"},{"text":"[1]","id":"fnref1","href":"#fn1"},{"text":"x"}])");
  ASSERT_TRUE(marks);
  ASSERT_EQ(marks->size(), 3u);
  EXPECT_EQ((*marks)[0].level, 1);
  EXPECT_EQ((*marks)[0].id, "h-intro");
  EXPECT_EQ((*marks)[1].href, "#fn1");
  EXPECT_EQ((*marks)[2].text, "x");
  // The text has to be an array of objects: "{}" is no array, and the item in "[1]" is no object.
  for (const char* wrong : {"", "{}", "[1]", "not json"}) EXPECT_FALSE(parse_print_marks(wrong)) << wrong;
}

}  // namespace
}  // namespace nivra
