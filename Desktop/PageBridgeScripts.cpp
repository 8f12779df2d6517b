/*
 * Builds the two scripts that carry script messages from a top frame to the app, and reads back
 * what the app's world relays. The page's world asks whether a handler exists, and posts, by
 * dispatching cancelable custom events on the document. The app's world's capture listeners answer
 * by cancelling, which is how a yes travels back synchronously. The relayed object carries page,
 * framed and body fields, which senderOf and bodyOf turn into a frame description and a decoded
 * value.
 */
#include "Desktop/PageBridgeScripts.h"

#include "Platform/Foundation/URL.h"

#include <jsc/jsc.h>

#include <memory>

namespace pravix::desktop::pagebridge {

namespace webkit = platform::webkit;

namespace {

// Event types only these scripts use; the page's world dispatches them on the document, and the
// app's world (listening first, from document start) answers them synchronously.
constexpr const char* askEvent = "webkitmessagehandlerask";
constexpr const char* postEvent = "webkitmessagehandlerpost";

// Deleter that releases the reference jsc hands back for a looked-up property.
struct ValueUnref {
    void operator()(JSCValue* value) const { g_object_unref(value); }
};
using HeldValue = std::unique_ptr<JSCValue, ValueUnref>;

// Returns null for a null or non-object argument, so callers can look up fields on anything
// relayed without checking first.
HeldValue property(JSCValue* object, const char* name)
{
    if (object == nullptr || !jsc_value_is_object(object)) {
        return nullptr;
    }
    return HeldValue(jsc_value_object_get_property(object, name));
}

// Returns an empty string for anything but a string, so a missing or wrongly typed field gives no
// URL and no body.
std::string stringOf(JSCValue* value)
{
    if (value == nullptr || !jsc_value_is_string(value)) {
        return {};
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(value);  // keeps NUL characters, unlike to_string
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The bytes need not end in NUL, so the length comes from the buffer; the null check covers
    // empty data.
    std::string text(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

}  // namespace

const char* worldName()
{
    return "pravix-app";
}

// ask is true only when a listener called preventDefault, because dispatchEvent then returns
// false. A post sends the handler name and the JSON body joined by a newline, and undefined bodies
// or values JSON cannot serialise go as null. Posters are cached per name and frozen, so a name
// always yields the same object.
std::string pageWorldScript()
{
    // Captured before any of the page's scripts run, so the page cannot bend them for itself
    // (which would only change what it sends itself). A name exists while the app's world has a
    // handler for it, as asked at each use, so handlers added or removed later show at once.
    return std::string(R"JS((() => {
  const stringify = JSON.stringify;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const doc = document;
  const ask = (type, detail) => !dispatch.call(doc, new Custom(type, {detail, cancelable: true}));
  const posters = new Map();
  const posterFor = (name) => {
    if (!posters.has(name)) {
      posters.set(name, Object.freeze({
        postMessage(body) {
          const json = stringify(body === undefined ? null : body);
          ask(')JS") + postEvent + R"JS(', name + '\n' + (json === undefined ? 'null' : json));
        },
      }));
    }
    return posters.get(name);
  };
  const exists = (name) => typeof name === 'string' && ask(')JS" + askEvent + R"JS(', name);
  const handlers = new Proxy(Object.create(null), {
    get: (target, name) => (exists(name) ? posterFor(name) : undefined),
    has: (target, name) => exists(name),
  });
  Object.defineProperty(window, 'webkit', {value: Object.freeze({messageHandlers: handlers})});
})();
)JS";
}

// The post listener splits at the first newline, so the name is what comes before it and the body
// is the JSON text after it. A page becomes framed when a frame element is added under the
// document or is present when a message is posted, and it stays framed. handlerFor skips the
// frames-seen name, so a page can neither find nor post to that handler.
std::string appWorldScript()
{
    return std::string(R"JS((() => {
  const framesSeen = ')JS") + framesSeenHandler() + R"JS(';
  // This world has `window.webkit` only while it has a handler: looked up at each use.
  const handlerFor = (name) => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && name !== framesSeen ? handlers[name] : undefined;
    return handler && typeof handler.postMessage === 'function' ? handler : undefined;
  };
  const frameTags = 'iframe,frame,object,embed';
  let framed = false;
  // Said at once (before a frame can have sent anything the app reads later), and once.
  const markFramed = () => {
    if (framed) return;
    framed = true;
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers[framesSeen]) handlers[framesSeen].postMessage(location.href);
  };
  const holdsFrame = () => window.frames.length > 0 || document.querySelector(frameTags) !== null;
  const isFrame = (node) => node.nodeType === 1 && (node.matches(frameTags) || node.querySelector(frameTags) !== null);
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (!framed && isFrame(node)) markFramed();
      }
    }
  }).observe(document, {childList: true, subtree: true});
  document.addEventListener(')JS" + askEvent + R"JS(', (event) => {
    if (typeof event.detail === 'string' && handlerFor(event.detail)) event.preventDefault();
  }, true);
  document.addEventListener(')JS" + postEvent + R"JS(', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const split = detail.indexOf('\n');
    const handler = split < 0 ? undefined : handlerFor(detail.slice(0, split));
    if (!handler) return;
    event.preventDefault();
    if (holdsFrame()) markFramed();
    handler.postMessage({page: location.href, framed, body: detail.slice(split + 1)});
  }, true);
})();
)JS";
}

// The app-world script embeds this name, which is how handlerFor knows to hide it from the page.
const char* framesSeenHandler()
{
    return "pravixFramesSeen";
}

webkit::WKFrameInfo senderOf(JSCValue* relayed)
{
    HeldValue page = property(relayed, "page");
    HeldValue framed = property(relayed, "framed");
    webkit::WKFrameInfo frame;
    // Only an explicit boolean false yields a main frame; a missing or non-boolean flag counts as
    // a frame, so a malformed relay never claims the main frame.
    frame.isMainFrame = framed && jsc_value_is_boolean(framed.get()) && jsc_value_to_boolean(framed.get()) == FALSE;
    const std::string url = stringOf(page.get());
    // Without a page URL the frame keeps its default request.
    if (!url.empty()) {
        frame.request = webkit::URLRequest(platform::foundation::URL::fromString(url));
    }
    return frame;
}

webkit::ScriptValue bodyOf(JSCValue* relayed)
{
    HeldValue body = property(relayed, "body");
    // Body text that does not parse as JSON gives a default ScriptValue instead of an error.
    return webkit::ScriptValue::fromJSON(stringOf(body.get())).value_or(webkit::ScriptValue());
}

}  // namespace pravix::desktop::pagebridge
