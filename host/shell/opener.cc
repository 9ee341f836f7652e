/*
 * Passes links, files and folders to other programs through GIO and D-Bus, and reports each
 * outcome through a callback. Links must have an allowed scheme, while paths are turned into file
 * URIs; both end in launch_default. The callback moves to the heap until the asynchronous answer
 * arrives, but a refused request calls it before returning. Revealing a file asks the file manager
 * on the session bus first and opens the folder if that fails.
 */
#include "opener.h"

#include <gio/gio.h>

#include <array>
#include <memory>
#include <string_view>

#include "paths.h"

namespace nivra {

namespace {

// Compares in lower case, so "HTTPS" passes as "https". Text without a scheme, such as a relative
// path, is refused.
bool has_allowed_scheme(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (scheme == nullptr) return false;
  gchar* lower = g_ascii_strdown(scheme, -1);
  constexpr std::array<std::string_view, 4> kAllowed = {"http", "https", "mailto", "tel"};
  bool allowed = false;
  for (std::string_view entry : kAllowed) allowed = allowed || entry == lower;
  g_free(lower);
  g_free(scheme);
  return allowed;
}

// GIO's callback carries a single pointer, so done moves to the heap; the unique_ptr in the
// callback deletes it after its one call.
void launch_default(const std::string& uri, OpenerDone done) {
  auto* pending = new OpenerDone(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<OpenerDone> finish(static_cast<OpenerDone*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*finish)(std::nullopt);
        } else {
          (*finish)(std::string(error->message));
          g_error_free(error);
        }
      },
      pending);
}

// What has to survive until the D-Bus reply: the callback, and the folder to open if the call
// fails.
struct RevealRequest {
  std::string folder_uri;
  OpenerDone done;
};

}  // namespace

void open_url(const std::string& url, OpenerDone done) {
  if (!has_allowed_scheme(url)) {
    done("only web, mail and telephone links can be opened");
    return;
  }
  launch_default(url, std::move(done));
}

// Goes to launch_default directly, since open_url does not accept the file scheme.
void open_file(const std::string& path, OpenerDone done) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    done("the path is not absolute");
    return;
  }
  const std::string file_uri = uri;
  g_free(uri);
  launch_default(file_uri, std::move(done));
}

void reveal_path(const std::string& path, OpenerDone done) {
  gchar* file_uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gchar* folder_uri = g_filename_to_uri(parent_of(path).c_str(), nullptr, nullptr);
  if (file_uri == nullptr || folder_uri == nullptr) {
    // g_free accepts null, so both can be released whichever conversion failed.
    g_free(file_uri);
    g_free(folder_uri);
    done("the path is not absolute");
    return;
  }
  auto* request = new RevealRequest{folder_uri, std::move(done)};
  g_free(folder_uri);
  const gchar* items[] = {file_uri, nullptr};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    g_free(file_uri);
    std::unique_ptr<RevealRequest> owned(request);
    launch_default(owned->folder_uri, std::move(owned->done));
    return;
  }
  // Building the variant copies items, so file_uri can be freed while the call is under way.
  // Without a reply in 5000 ms the call fails and the folder is opened.
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<RevealRequest> owned(static_cast<RevealRequest*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply != nullptr) {
          g_variant_unref(reply);
          owned->done(std::nullopt);
          return;
        }
        // No file manager service on the bus: open the folder instead.
        launch_default(owned->folder_uri, std::move(owned->done));
      },
      request);
  g_object_unref(bus);
  g_free(file_uri);
}

}  // namespace nivra
