/*
 * Answers the web view's requests on the application's own URI scheme. Paths under the command
 * prefix run host commands, and the others return built-in UI files or, in automation, a run of
 * zeros. on_request picks the route; a command must be a POST from the application's own page
 * before it reaches the dispatcher. Responses are built in finish. A command's request is kept
 * alive by an extra reference, because its answer may come after the handler has returned and from
 * another thread.
 */
#include "scheme.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "file_access.h"
#include "request_body.h"
#include "ui_assets.h"

namespace nivra {

namespace {

// Frames may show the application's own pages only: diagrams are drawn in one, whose page
// narrows this policy to load nothing at all.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https: http:; media-src 'self' data: blob: https: http:; "
    "font-src 'self' data:; object-src 'none'; frame-src 'self'; form-action 'none'; base-uri 'self'";

// What follows the prefix is the command's name, percent-encoded: "/__ipc/shell_ready" calls
// shell_ready.
constexpr const char* kIpcPrefix = "/__ipc/";

// Drops one reference, so an OwnedRequest may only be made from a request whose reference it is to
// own.
struct RequestRef {
  void operator()(WebKitURISchemeRequest* request) const { g_object_unref(request); }
};
using OwnedRequest = std::unique_ptr<WebKitURISchemeRequest, RequestRef>;

// The body moves to the heap and the GBytes deletes it when its last user lets go, so a large
// answer is not copied again. With page set, the response also carries the content security
// policy.
void finish(WebKitURISchemeRequest* request, int status, const char* content_type, std::string body, bool page = false) {
  auto* held = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Setting the header map replaces the content type, so it goes into the map as well.
  soup_message_headers_append(headers, "Content-Type", content_type);
  // The page reads large answers as a stream into a buffer it sizes from this length.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(g_bytes_get_size(bytes)));
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (page) soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  // The response takes over the headers, which is why they are not freed below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A request without a body reads as an empty string, not as an error.
Result<std::string> read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return std::string();
  auto body = read_request_body([stream](char* buffer, size_t size, std::string& failure) -> std::ptrdiff_t {
    GError* error = nullptr;
    const gssize got = g_input_stream_read(stream, buffer, size, nullptr, &error);
    if (got < 0) {
      failure = error != nullptr ? error->message : "unknown error";
      g_clear_error(&error);
    }
    return got;
  });
  // The getter handed over a reference of its own, which is dropped here once the body has been
  // read.
  g_object_unref(stream);
  return body;
}

// The benchmarks' plain load: N zero bytes, N at most the document read limit, so the
// page cannot make the host allocate whatever it asks.
void serve_zeros(WebKitURISchemeRequest* request) {
  const char* query = std::strstr(webkit_uri_scheme_request_get_uri(request), "?size=");
  char* end = nullptr;
  errno = 0;
  const unsigned long long size = query != nullptr ? std::strtoull(query + 6, &end, 10) : 0;
  // The 6 is the length of "?size=". For "?size=1024" the number is 1024 and end stands on the
  // final zero. "?size=10k" stops at the k and "?size=" has no digits, so both are refused.
  // strtoull reports overflow only through errno, hence the reset before it.
  if (query == nullptr || end == query + 6 || *end != '\0' || size > kDocumentReadLimit || errno == ERANGE) {
    finish(request, 400, "text/plain; charset=utf-8",
           "BadRequest|size must be a number of bytes up to the document read limit");
    return;
  }
  finish(request, 200, "application/octet-stream", std::string(size, '\0'));
}

// Header names ignore case, so lower-case keys let callers look up "content-type" however it was
// sent. If a name is repeated, the last value stays.
std::map<std::string, std::string> lower_case_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return out;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    gchar* lower = g_ascii_strdown(name, -1);
    out[lower] = value;
    g_free(lower);
  }
  return out;
}

// Answers go back on the main thread, whichever thread the command finished on.
void answer(WebKitURISchemeRequest* request, CommandAnswer result) {
  if (auto* json = std::get_if<nlohmann::ordered_json>(&result)) {
    // Invalid UTF-8 in a string becomes a replacement character; the default handler would throw
    // here.
    finish(request, 200, "application/json", json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else if (auto* raw = std::get_if<RawBytes>(&result)) {
    finish(request, 200, "application/octet-stream", std::move(raw->bytes));
  } else if (auto* error = std::get_if<CommandError>(&result)) {
    finish(request, 400, "text/plain; charset=utf-8", error->text());
  } else {
    finish(request, 500, "text/plain; charset=utf-8", std::get<ShellError>(result).text);
  }
}

// Carries the request's reference and its result together from a worker thread to the main loop.
struct PendingAnswer {
  OwnedRequest request;
  CommandAnswer result;
};

}  // namespace

// The slash is part of the prefix; without it, a longer host name that merely begins like the
// application's would match too.
bool is_app_uri(const char* uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri != nullptr && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

// The context keeps this as a plain pointer with no destroy notifier, so the object must live as
// long as requests can arrive.
void AppScheme::register_with(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* self = static_cast<const AppScheme*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!is_app_uri(uri) || path == nullptr) {
    finish(request, 404, "text/plain; charset=utf-8", "Not found");
    return;
  }
  const std::string file_path(path);
  if (file_path.starts_with(kIpcPrefix)) {
    // Null for a broken escape such as "%zz"; the command then gets an empty name.
    gchar* name = g_uri_unescape_string(file_path.c_str() + std::strlen(kIpcPrefix), nullptr);
    self->serve_command(request, name == nullptr ? "" : name);
    g_free(name);
    return;
  }
  // Without automation this path is looked up like the name of a UI file.
  if (self->automation_ && file_path == "/__automation/zeros") {
    serve_zeros(request);
    return;
  }
  self->serve_file(request, file_path == "/" ? "/index.html" : file_path);
}

void AppScheme::serve_file(WebKitURISchemeRequest* request, const std::string& path) const {
  const UiAsset* asset = find_ui_asset(path);
  if (asset == nullptr) {
    finish(request, 404, "text/plain; charset=utf-8", "Not found");
    return;
  }
  auto bytes = decompress_ui_asset(*asset);
  if (!bytes) {
    finish(request, 500, "text/plain; charset=utf-8", "Damaged file table entry");
    return;
  }
  // Compares only the first 9 characters, so "text/html; charset=utf-8" counts as a page as well.
  const bool page = std::strncmp(asset->mime_type, "text/html", 9) == 0;
  finish(request, 200, asset->mime_type, std::move(*bytes), page);
}

void AppScheme::serve_command(WebKitURISchemeRequest* request, const std::string& name) const {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  auto headers = lower_case_headers(request);
  // Only the application's own page, in its own web view, may call the host. WebKit sends
  // no Origin with a same-origin request on a custom scheme, so the page is known by the
  // view's address and, when present, the Origin and Referer headers.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const auto origin = headers.find("origin");
  const auto referer = headers.find("referer");
  const bool from_app = view != nullptr && is_app_view_(view) && is_app_uri(webkit_web_view_get_uri(view)) &&
                        (origin == headers.end() || origin->second == kAppOrigin) &&
                        (referer == headers.end() || is_app_uri(referer->second.c_str()));
  if (method == nullptr || std::strcmp(method, "POST") != 0 || !from_app) {
    finish(request, 403, "text/plain; charset=utf-8", "Forbidden");
    return;
  }

  CommandRequest command;
  command.name = name;
  auto read = read_body(request);
  if (!read) {
    finish(request, 400, "text/plain; charset=utf-8", read.error().text());
    return;
  }
  std::string body = read.take();
  const auto type = headers.find("content-type");
  if (type != headers.end() && type->second.starts_with("application/json")) {
    // With exceptions off, broken JSON gives a discarded value, which is not an object. The one
    // test below therefore catches bad syntax as well as valid JSON of another kind, such as [1].
    auto arguments = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!arguments.is_object()) {
      finish(request, 500, "text/plain; charset=utf-8", "invalid arguments for command " + name + ": not a JSON object");
      return;
    }
    command.arguments = std::move(arguments);
  } else {
    // A body of another type is passed on as raw bytes, without parsing.
    command.body = std::move(body);
  }
  // Moved only now, because the iterators used above point into this map.
  command.headers = std::move(headers);

  // WebKit's own reference may be gone once this handler returns; the one taken here belongs to
  // owner and keeps the request until it is answered.
  g_object_ref(request);
  auto* owner = new OwnedRequest(request);
  const GThread* main_thread = g_thread_self();
  // The callback must run exactly once: it deletes owner, so a second call would use freed memory,
  // and without a call the page would wait forever.
  dispatcher_.dispatch(std::move(command), [owner, main_thread](CommandAnswer result) {
    if (g_thread_self() == main_thread) {
      answer(owner->get(), std::move(result));
      delete owner;
      return;
    }
    auto* pending = new PendingAnswer{std::move(*owner), std::move(result)};
    delete owner;
    // May be called from any thread; the function then runs on the main loop. The default priority
    // puts it ahead of ordinary idle work, so answers are not held back.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          std::unique_ptr<PendingAnswer> done(static_cast<PendingAnswer*>(data));
          answer(done->request.get(), std::move(done->result));
          return G_SOURCE_REMOVE;
        },
        pending, nullptr);
  });
}

}  // namespace nivra
