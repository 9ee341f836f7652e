#include "printed_pdf.h"

#include <hb-subset.h>
#include <hb.h>
#include <poppler.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

namespace nivra {

namespace {

// A rectangle on a page in PDF points, the origin at the page's bottom left.
struct Box {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

struct Found {
  int page = -1;
  std::vector<Box> boxes;  // one per line the text runs over
};

// Where the marks landed, found by their text in the order of the document: each is looked
// for after the one before it, so a heading's words met earlier in the text are passed by.
class MarkFinder {
 public:
  explicit MarkFinder(std::string_view pdf) {
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    document_ = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    g_bytes_unref(bytes);
    if (document_ == nullptr) return;
    // Each page keeps the text it extracted for the searches that follow.
    for (int index = 0; index < poppler_document_get_n_pages(document_); ++index) {
      pages_.push_back(poppler_document_get_page(document_, index));
    }
  }
  ~MarkFinder() {
    for (PopplerPage* page : pages_) g_object_unref(page);
    if (document_ != nullptr) g_object_unref(document_);
  }
  MarkFinder(const MarkFinder&) = delete;
  MarkFinder& operator=(const MarkFinder&) = delete;

  // With `whole_lines`, only where the text fills the lines it is on, as a heading does.
  std::optional<Found> find(const std::string& text, bool whole_lines) {
    if (document_ == nullptr || text.empty()) return std::nullopt;
    for (int index = page_; index < static_cast<int>(pages_.size()); ++index) {
      PopplerPage* page = pages_[index];
      GList* matches = poppler_page_find_text_with_options(page, text.c_str(), POPPLER_FIND_MULTILINE);
      std::optional<Found> found;
      for (GList* item = matches; item != nullptr; item = item->next) {
        auto* rectangle = static_cast<PopplerRectangle*>(item->data);
        const Box box{rectangle->x1, rectangle->y1, rectangle->x2, rectangle->y2};
        if (found && poppler_rectangle_find_get_match_continued(rectangle) != FALSE) {
          found->boxes.push_back(box);
          continue;
        }
        if (found && (!whole_lines || fills_lines(page, *found, text))) break;
        found.reset();
        if (index == page_ && !after_cursor(box)) continue;
        found = Found{index, {box}};
      }
      if (found && whole_lines && !fills_lines(page, *found, text)) found.reset();
      g_list_free_full(matches, reinterpret_cast<GDestroyNotify>(poppler_rectangle_free));
      if (found) {
        page_ = found->page;
        cursor_ = found->boxes.front();
        has_cursor_ = true;
        return found;
      }
    }
    return std::nullopt;
  }

 private:
  static std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text) {
      if (!g_ascii_isspace(c)) out += c;
    }
    return out;
  }

  // Whether the lines the match runs over hold nothing else: the characters whose middles
  // lie within the match's lines are the text's own.
  static bool fills_lines(PopplerPage* page, const Found& found, const std::string& text) {
    double width = 0;
    double height = 0;
    poppler_page_get_size(page, &width, &height);
    gchar* all = poppler_page_get_text(page);
    PopplerRectangle* boxes = nullptr;
    guint count = 0;
    std::string shown;
    if (all != nullptr && poppler_page_get_text_layout(page, &boxes, &count) != FALSE) {
      const gchar* character = all;
      for (guint i = 0; i < count && *character != '\0'; ++i, character = g_utf8_next_char(character)) {
        // The layout's origin is at the top left.
        const double middle = height - (boxes[i].y1 + boxes[i].y2) / 2;
        const bool inside = std::any_of(found.boxes.begin(), found.boxes.end(),
                                        [&](const Box& box) { return middle > box.bottom && middle < box.top; });
        if (inside) shown.append(character, g_utf8_next_char(character) - character);
      }
    }
    g_free(boxes);
    g_free(all);
    return without_spaces(shown) == without_spaces(text);
  }

  // Text on the same line overlaps it from top to bottom, raised or not, and is further
  // right; later lines are lower on the page.
  bool after_cursor(const Box& box) const {
    if (!has_cursor_) return true;
    constexpr double kSlack = 1;
    const bool same_line = box.bottom < cursor_.top - kSlack && box.top > cursor_.bottom + kSlack;
    if (same_line) return box.left > cursor_.left + 0.5;
    return box.top < cursor_.top;
  }

  PopplerDocument* document_ = nullptr;
  std::vector<PopplerPage*> pages_;
  int page_ = 0;
  Box cursor_;
  bool has_cursor_ = false;
};

// The two-byte glyph codes the content of a page or form draws, by the font resource's name.
class GlyphCollector : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit GlyphCollector(std::map<std::string, std::set<unsigned>>& used) : used_(used) {}

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if (op == "Tf" && !operands_.empty() && operands_.front().isName()) {
      font_ = operands_.front().getName();
    } else if (op == "Tj" || op == "'" || op == "\"") {
      if (!operands_.empty()) add(operands_.back());
    } else if (op == "TJ" && !operands_.empty() && operands_.back().isArray()) {
      for (auto& part : operands_.back().aitems()) add(part);
    }
    operands_.clear();
  }

  void handleEOF() override {}

 private:
  void add(QPDFObjectHandle text) {
    if (!text.isString() || font_.empty()) return;
    const std::string bytes = text.getStringValue();
    auto& glyphs = used_[font_];
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      glyphs.insert((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    }
  }

  std::map<std::string, std::set<unsigned>>& used_;
  std::vector<QPDFObjectHandle> operands_;
  std::string font_;
};

// The font program of a composite font whose codes are its glyph numbers, the only kind
// whose glyphs can be told from the page's text codes; a null handle for any other font.
QPDFObjectHandle glyph_numbered_font_file(QPDFObjectHandle font) {
  if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) return {};
  if (!font.getKey("/Encoding").isNameAndEquals("/Identity-H")) return {};
  QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
  if (!descendants.isArray() || descendants.getArrayNItems() != 1) return {};
  QPDFObjectHandle cid_font = descendants.getArrayItem(0);
  if (!cid_font.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) return {};
  QPDFObjectHandle map = cid_font.getKey("/CIDToGIDMap");
  if (!map.isNull() && !map.isNameAndEquals("/Identity")) return {};
  QPDFObjectHandle file = cid_font.getKey("/FontDescriptor").getKey("/FontFile2");
  return file.isStream() ? file : QPDFObjectHandle();
}

void collect_fonts(QPDFPageObjectHelper content, std::map<QPDFObjGen, std::set<unsigned>>& glyphs_by_file) {
  std::map<std::string, std::set<unsigned>> used;
  GlyphCollector collector(used);
  content.parseContents(&collector);
  QPDFObjectHandle fonts = content.getAttribute("/Resources", false).getKey("/Font");
  for (const auto& [name, glyphs] : used) {
    QPDFObjectHandle file = glyph_numbered_font_file(fonts.getKey(name));
    if (file.isInitialized()) glyphs_by_file[file.getObjGen()].insert(glyphs.begin(), glyphs.end());
  }
}

std::string subset_font(const std::string& font, const std::set<unsigned>& glyphs) {
  hb_blob_t* blob =
      hb_blob_create(font.data(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  std::string result;
  if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    for (unsigned glyph : glyphs) hb_set_add(keep, glyph);
    // The pages name glyphs by their numbers, so the numbers stay; glyph substitution and
    // positioning were done when the page was laid out.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "kern", "morx", "JSTF", "MATH"}) {
      hb_set_add(drop, hb_tag_from_string(tag, -1));
    }
    if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
      hb_blob_t* out = hb_face_reference_blob(subset);
      unsigned length = 0;
      const char* data = hb_blob_get_data(out, &length);
      result.assign(data, length);
      hb_blob_destroy(out);
      hb_face_destroy(subset);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return result;
}

// Each font program cut down to the glyphs drawn with it, and one program for fonts the
// engine embedded more than once.
void subset_fonts(QPDF& pdf) {
  std::map<QPDFObjGen, std::set<unsigned>> glyphs_by_file;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    collect_fonts(page, glyphs_by_file);
    page.forEachFormXObject(true, [&](QPDFObjectHandle& form, QPDFObjectHandle&, std::string const&) {
      collect_fonts(QPDFPageObjectHelper(form), glyphs_by_file);
    });
  }
  std::map<std::string, std::vector<QPDFObjGen>> files_by_data;
  for (const auto& [file, glyphs] : glyphs_by_file) {
    auto data = pdf.getObjectByObjGen(file).getStreamData(qpdf_dl_generalized);
    files_by_data[std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize())].push_back(file);
  }
  for (const auto& [data, files] : files_by_data) {
    std::set<unsigned> glyphs{0};
    for (const QPDFObjGen& file : files) glyphs.insert(glyphs_by_file[file].begin(), glyphs_by_file[file].end());
    const std::string subset = subset_font(data, glyphs);
    if (subset.empty()) continue;
    QPDFObjectHandle kept = pdf.getObjectByObjGen(files.front());
    kept.replaceStreamData(subset, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    kept.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(subset.size())));
    if (files.size() < 2) continue;
    // The other fonts' descriptors take the kept program.
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      for (auto& [name, font] : page.getAttribute("/Resources", false).getKey("/Font").ditems()) {
        QPDFObjectHandle file = glyph_numbered_font_file(font);
        if (file.isInitialized() && std::find(files.begin(), files.end(), file.getObjGen()) != files.end()) {
          font.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor").replaceKey("/FontFile2", kept);
        }
      }
    }
  }
}

QPDFObjectHandle destination(const QPDFPageObjectHelper& page, const Box& box) {
  // A little above the text, so the line is not cut by the window's top edge.
  return QPDFObjectHandle::newArray({page.getObjectHandle(), QPDFObjectHandle::newName("/XYZ"),
                                     QPDFObjectHandle::newReal(0.0, 2), QPDFObjectHandle::newReal(box.top + 6, 2),
                                     QPDFObjectHandle::newNull()});
}

struct Heading {
  int level;
  std::string title;
  QPDFObjectHandle destination;
};

// Titles the outline's items with the headings' texts, each under the nearest heading above
// it of a lower level; every item starts open.
void add_outline(QPDF& pdf, const std::vector<Heading>& headings) {
  if (headings.empty()) return;
  QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  struct Open {
    int level;
    QPDFObjectHandle item;
    std::vector<QPDFObjectHandle> children;
  };
  std::vector<Open> stack{{0, root, {}}};
  auto close = [](Open& open) {
    auto& children = open.children;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (i > 0) children[i].replaceKey("/Prev", children[i - 1]);
      if (i + 1 < children.size()) children[i].replaceKey("/Next", children[i + 1]);
    }
    long long count = 0;
    for (auto& child : children) {
      count += 1;
      if (child.hasKey("/Count")) count += child.getKey("/Count").getIntValue();
    }
    if (!children.empty()) {
      open.item.replaceKey("/First", children.front());
      open.item.replaceKey("/Last", children.back());
      open.item.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    }
  };
  for (const Heading& heading : headings) {
    while (stack.size() > 1 && stack.back().level >= heading.level) {
      close(stack.back());
      stack.pop_back();
    }
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(heading.title));
    item.replaceKey("/Parent", stack.back().item);
    item.replaceKey("/Dest", heading.destination);
    stack.back().children.push_back(item);
    stack.push_back({heading.level, item, {}});
  }
  while (!stack.empty()) {
    close(stack.back());
    stack.pop_back();
  }
  QPDFObjectHandle catalog = pdf.getRoot();
  catalog.replaceKey("/Outlines", root);
  catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

void add_link(QPDFPageObjectHelper page, const Box& box, QPDFObjectHandle target, bool web) {
  QPDFObjectHandle link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
  link.replaceKey("/Rect",
                  QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box.left, box.bottom, box.right, box.top)));
  if (web) {
    QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /URI >>");
    action.replaceKey("/URI", target);
    link.replaceKey("/A", action);
  } else {
    link.replaceKey("/Dest", target);
  }
  QPDFObjectHandle page_object = page.getObjectHandle();
  if (!page_object.getKey("/Annots").isArray()) page_object.replaceKey("/Annots", QPDFObjectHandle::newArray());
  page_object.getKey("/Annots").appendItem(page_object.getOwningQPDF()->makeIndirectObject(link));
}

bool is_web_address(const std::string& href) {
  return href.starts_with("http://") || href.starts_with("https://") || href.starts_with("mailto:");
}

// Helvetica's advance width, in thousandths of the size, of a digit and of the slash.
constexpr double kDigitWidth = 556;
constexpr double kSlashWidth = 278;
// The space on each side of the slash, as a gap between runs: text extraction reads a space
// character or a narrower gap as no space at all.
constexpr double kGap = 500;

// "{page} / {pages}" centred under the text, in the bottom margin, in the reading text's grey.
void add_page_numbers(QPDF& pdf) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  if (pages.size() < 2) return;
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  constexpr double kSize = 9;
  constexpr double kBaseline = 26;  // points above the page's foot, well inside its 18 mm margin
  for (std::size_t index = 0; index < pages.size(); ++index) {
    QPDFPageObjectHelper& page = pages[index];
    const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
    const std::string page_text = std::to_string(index + 1);
    const std::string count_text = std::to_string(pages.size());
    const double width = ((page_text.size() + count_text.size()) * kDigitWidth + kSlashWidth + 2 * kGap) * kSize / 1000;
    const double left = (media.llx + media.urx - width) / 2;
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.getKey("/Font").isDictionary()) resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    resources.getKey("/Font").replaceKey("/NivraPageNumber", font);
    char content[160];
    std::snprintf(content, sizeof content,
                  "q 0.384 0.420 0.494 rg BT /NivraPageNumber %.0f Tf %.2f %.2f Td [(%s) -%.0f (/) -%.0f (%s)] TJ ET Q\n",
                  kSize, left, media.lly + kBaseline, page_text.c_str(), kGap, kGap, count_text.c_str());
    // Wrapped so that whatever state the engine's content leaves does not move the number.
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, std::string("Q\n") + content), false);
  }
}

void link_marks(QPDF& pdf, std::string_view bytes, const std::vector<PrintMark>& marks) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  MarkFinder finder(bytes);
  std::vector<std::optional<Found>> found;
  found.reserve(marks.size());
  for (const PrintMark& mark : marks) {
    std::optional<Found> place = finder.find(mark.text, mark.level > 0);
    if (place && place->page >= static_cast<int>(pages.size())) place.reset();
    found.push_back(place);
  }
  std::map<std::string, QPDFObjectHandle> destinations;
  std::vector<Heading> headings;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!found[i]) continue;
    const QPDFObjectHandle dest = destination(pages[found[i]->page], found[i]->boxes.front());
    if (!marks[i].id.empty()) destinations.emplace(marks[i].id, dest);
    if (marks[i].level >= 1 && marks[i].level <= 6) headings.push_back({marks[i].level, marks[i].text, dest});
  }
  if (!destinations.empty()) {
    QPDFNameTreeObjectHelper names = QPDFNameTreeObjectHelper::newEmpty(pdf);
    for (const auto& [id, dest] : destinations) names.insert(id, dest);
    QPDFObjectHandle catalog = pdf.getRoot();
    if (!catalog.getKey("/Names").isDictionary()) catalog.replaceKey("/Names", QPDFObjectHandle::newDictionary());
    catalog.getKey("/Names").replaceKey("/Dests", names.getObjectHandle());
  }
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::string& href = marks[i].href;
    if (!found[i] || href.empty()) continue;
    QPDFObjectHandle target;
    const bool web = is_web_address(href);
    if (web) {
      target = QPDFObjectHandle::newString(href);
    } else if (href.starts_with('#') && destinations.contains(href.substr(1))) {
      target = QPDFObjectHandle::newUnicodeString(href.substr(1));
    } else {
      continue;
    }
    for (const Box& box : found[i]->boxes) add_link(pages[found[i]->page], box, target, web);
  }
  add_outline(pdf, headings);
}

}  // namespace

std::optional<std::vector<PrintMark>> parse_print_marks(std::string_view json) {
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  std::vector<PrintMark> marks;
  for (const auto& item : parsed) {
    if (!item.is_object()) return std::nullopt;
    PrintMark mark;
    auto text_of = [&](const char* key) {
      auto field = item.find(key);
      return field != item.end() && field->is_string() ? field->get<std::string>() : std::string();
    };
    mark.text = text_of("text");
    mark.id = text_of("id");
    mark.href = text_of("href");
    if (auto level = item.find("level"); level != item.end() && level->is_number_integer()) mark.level = level->get<int>();
    marks.push_back(std::move(mark));
  }
  return marks;
}

FinishedPdf finish_printed_pdf(std::string_view bytes, const std::vector<PrintMark>& marks) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    const std::string copy(bytes);
    pdf.processMemoryFile("printed.pdf", copy.data(), copy.size());
    subset_fonts(pdf);
    link_marks(pdf, bytes, marks);
    add_page_numbers(pdf);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    writer.setDeterministicID(true);
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return {std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize()), {}};
  } catch (const std::exception& error) {
    return {{}, error.what()};
  }
}

}  // namespace nivra
