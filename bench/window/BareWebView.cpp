// The bare program the window benchmark measures the app against: one GTK 4 window with one
// WebKitGTK 6.0 web view showing the same page, doing the least a page bridge can do.
//  - A navigation to the bridge host is refused and answered with "reloadPage()".
//  - An "encryptPayload" message is encrypted with raw OpenSSL (AES-CBC under the key file's bytes,
//    its first 16 bytes as IV, HMAC-SHA256 of the ciphertext; key | MAC | ciphertext in Base64) and
//    answered with "handleEncryptedPayload('<Base64>');" at once.
//  - With --exit-on-first-frame it exits on the first frame painted after the page has loaded that
//    shows more than one colour.
//
//   pravix-bare-webview --page FILE --bridge-host HOST --key FILE [--exit-on-first-frame]
#include <gtk/gtk.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// State for the whole program, shared by every GLib callback through the data pointer. Options
// come first, then the window and load state, then crypto contexts and buffers that are reused for
// every message.
struct Bare {
    std::string page;
    std::string bridgeHost;
    std::vector<std::uint8_t> key;
    bool exitOnFirstFrame = false;

    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool loaded = false;
    guint paintHandler = 0;

    EVP_CIPHER_CTX* cipher = nullptr;
    EVP_MAC_CTX* mac = nullptr;
    // The payload and script buffers are resized per message and keep their capacity, so repeated
    // messages of similar size do not allocate again.
    std::vector<std::uint8_t> payload;
    std::string script;
};

void answer(Bare& bare, const char* script) {
    // Fire-and-forget evaluation with no cancellable and no callback, so the result and any errors
    // are ignored.
    webkit_web_view_evaluate_javascript(bare.view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    // Returning FALSE for response and new-window decisions leaves them to WebKit's default
    // handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    auto& bare = *static_cast<Bare*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The bridge host may appear anywhere in the URI; any match counts as a bridge command.
    if (uri != nullptr && std::strstr(uri, bare.bridgeHost.c_str()) != nullptr) {
        // The navigation is refused and the page is answered at once, so the page never leaves its
        // document.
        webkit_policy_decision_ignore(decision);
        answer(bare, "reloadPage()");
        return TRUE;
    }
    webkit_policy_decision_use(decision);
    // TRUE tells WebKit the decision has already been made for this navigation.
    return TRUE;
}

void encryptPayload(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto& bare = *static_cast<Bare*>(data);
    // Messages that are not JavaScript strings are dropped without an answer.
    if (!jsc_value_is_string(value)) {
        return;
    }
    char* text = jsc_value_to_string(value);
    const std::size_t length = std::strlen(text);
    const std::size_t keySize = bare.key.size();
    // PKCS#7 padding always adds 1 to 16 bytes; for example, a 20-byte message yields 32 bytes of
    // ciphertext.
    const std::size_t ciphertextSize = 16 * (length / 16 + 1);
    bare.payload.resize(keySize + 32 + ciphertextSize);
    std::uint8_t* ciphertext = bare.payload.data() + keySize + 32;
    int written = 0;
    int finalWritten = 0;
    std::size_t macLength = 0;
    // Only the IV is set again, taken from the first 16 key bytes; the cipher and key schedule
    // come from setUpCrypto.
    EVP_EncryptInit_ex2(bare.cipher, nullptr, nullptr, bare.key.data(), nullptr);
    EVP_EncryptUpdate(bare.cipher, ciphertext, &written, reinterpret_cast<const std::uint8_t*>(text),
                      static_cast<int>(length));
    EVP_EncryptFinal_ex(bare.cipher, ciphertext + written, &finalWritten);
    // The text is freed only after both cipher calls have read it.
    g_free(text);
    std::memcpy(bare.payload.data(), bare.key.data(), keySize);
    EVP_MAC_init(bare.mac, nullptr, 0, nullptr);
    EVP_MAC_update(bare.mac, ciphertext, ciphertextSize);
    EVP_MAC_final(bare.mac, bare.payload.data() + keySize, &macLength, 32);

    static const char prefix[] = "handleEncryptedPayload('";
    const std::size_t encoded = 4 * ((bare.payload.size() + 2) / 3);
    // The script is the prefix (24 characters), the Base64 text and the three-character suffix
    // "');".
    bare.script.resize(sizeof prefix - 1 + encoded + 3);
    std::memcpy(bare.script.data(), prefix, sizeof prefix - 1);
    // EVP_EncodeBlock writes a NUL after the Base64 text, so this must run before the suffix is
    // copied over that NUL.
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(bare.script.data() + sizeof prefix - 1), bare.payload.data(),
                    static_cast<int>(bare.payload.size()));
    std::memcpy(bare.script.data() + sizeof prefix - 1 + encoded, "');", 3);
    answer(bare, bare.script.c_str());
}

// Whether the window as painted now shows more than one colour.
bool windowShowsSomething(GtkWidget* window) {
    const int width = gtk_widget_get_width(window);
    const int height = gtk_widget_get_height(window);
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(window));
    // Before the first layout, or without a renderer, there is nothing to sample yet.
    if (width <= 0 || height <= 0 || renderer == nullptr) {
        return false;
    }
    GdkPaintable* paintable = gtk_widget_paintable_new(window);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    // Snapshots the window's current contents as a render node tree rather than reading back the
    // screen.
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    g_object_unref(paintable);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (node == nullptr) {
        return false;
    }
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // The texture may be larger than the widget on scaled displays, so its own width and height
    // are used below.
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    const int textureWidth = gdk_texture_get_width(texture);
    const int textureHeight = gdk_texture_get_height(texture);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(textureWidth) * static_cast<std::size_t>(textureHeight));
    // The default download format is 4 bytes per pixel, so a row stride of width * 4 fits the
    // uint32 buffer exactly.
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), static_cast<gsize>(textureWidth) * 4);
    g_object_unref(texture);
    for (std::uint32_t pixel : pixels) {
        // A single pixel that differs from the first one is enough; a uniformly blank window
        // returns false.
        if (pixel != pixels.front()) {
            return true;
        }
    }
    return false;
}

void afterPaint(GdkFrameClock*, gpointer data) {
    auto& bare = *static_cast<Bare*>(data);
    // This runs after every painted frame once connected, and exits the whole process with status
    // 0 on the first frame that passes.
    if (bare.loaded && windowShowsSomething(bare.window)) {
        std::exit(0);
    }
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& bare = *static_cast<Bare*>(data);
    // WebKit can report a finished load more than once; the loaded flag connects the paint handler
    // only on the first.
    if (event != WEBKIT_LOAD_FINISHED || !bare.exitOnFirstFrame || bare.loaded) {
        return;
    }
    bare.loaded = true;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(bare.window);
    g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), &bare);
    // Queuing a draw ensures at least one more frame is painted even if nothing changes after the
    // load.
    gtk_widget_queue_draw(bare.window);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector, which main then rejects as too short a
    // key.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void setUpCrypto(Bare& bare) {
    // Key length picks the AES variant: 16 bytes give AES-128, 24 give AES-192, and any other
    // length gives AES-256.
    const char* name = bare.key.size() == 16 ? "AES-128-CBC" : bare.key.size() == 24 ? "AES-192-CBC" : "AES-256-CBC";
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, name, nullptr);
    bare.cipher = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(bare.cipher, aes, bare.key.data(), nullptr, nullptr);
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    bare.mac = EVP_MAC_CTX_new(hmac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // The HMAC uses the same bytes as the AES key.
    EVP_MAC_init(bare.mac, bare.key.data(), bare.key.size(), params);
}

}  // namespace

int main(int argc, char** argv) {
    Bare bare;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // A value-taking option given last gets an empty value, which the checks after the loop
        // reject.
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--page") {
            // The comma operator stores the value and skips past it in one statement.
            bare.page = value, ++i;
        } else if (option == "--bridge-host") {
            bare.bridgeHost = value, ++i;
        } else if (option == "--key") {
            bare.key = readFile(value), ++i;
        } else if (option == "--exit-on-first-frame") {
            bare.exitOnFirstFrame = true;
        } else {
            std::fprintf(stderr, "pravix-bare-webview: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // A key shorter than 16 bytes would leave too few bytes for the IV, so it is refused along
    // with a missing page or host.
    if (bare.page.empty() || bare.bridgeHost.empty() || bare.key.size() < 16) {
        std::fprintf(stderr, "usage: pravix-bare-webview --page FILE --bridge-host HOST --key FILE [--exit-on-first-frame]\n");
        return 2;
    }
    gtk_init();
    // Both crypto contexts exist before the page loads, so the first message can use them.
    setUpCrypto(bare);

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-received::encryptPayload", G_CALLBACK(encryptPayload), &bare);
    // Registering the handler name is what exposes window.webkit.messageHandlers.encryptPayload to
    // the page; the signal detail above must use the same name.
    webkit_user_content_manager_register_script_message_handler(manager, "encryptPayload", nullptr);
    bare.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(bare.view);
    // This lets a page opened from a file URL load other local files next to it.
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    g_signal_connect(bare.view, "decide-policy", G_CALLBACK(decidePolicy), &bare);
    g_signal_connect(bare.view, "load-changed", G_CALLBACK(loadChanged), &bare);

    bare.window = gtk_window_new();
    // 390 × 844 matches the view size the headless home screen uses in the command benchmark.
    gtk_window_set_default_size(GTK_WINDOW(bare.window), 390, 844);
    gtk_window_set_child(GTK_WINDOW(bare.window), GTK_WIDGET(bare.view));
    gtk_window_present(GTK_WINDOW(bare.window));

    gchar* uri = g_filename_to_uri(bare.page.c_str(), nullptr, nullptr);
    webkit_web_view_load_uri(bare.view, uri);
    g_free(uri);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Closing the window quits the loop; without --exit-on-first-frame this is the only normal way
    // to end.
    g_signal_connect_swapped(bare.window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    g_main_loop_run(loop);
    return 0;
}
