#pragma once

#include "Platform/WebKit/ScriptValue.h"
#include "Platform/WebKit/WKFrameInfo.h"

#include <string>

typedef struct _JSCValue JSCValue;

namespace pravix::desktop::pagebridge {

// WebKitGTK says neither which frame posted a script message nor which frame a navigation comes
// from, and every frame of a page (an iframe of another site, a srcdoc frame, an about:blank frame
// the page writes into) gets `window.webkit.messageHandlers` of its own. So the handlers live in a
// script world of the app's own, which no page script can reach, and only the top frame gets the
// two scripts below:
//  - in the page's world, `window.webkit.messageHandlers.<name>.postMessage(body)`, which hands the
//    body (as JSON) to the app's world through a DOM event;
//  - in the app's world, the script that posts it on, with the URL of the document that sent it and
//    whether that page holds (or has held) a frame. A frame of the page's own origin can call into
//    its parent's objects, so once a page holds a frame nothing it sends can be told from the
//    frame's: the page counts as a frame's sender from then on.

// The name of the app's own script world.
const char* worldName();

// The page-world script and the app-world script (both for the top frame, at document start).
std::string pageWorldScript();
std::string appWorldScript();

// The handler, in the app's world only, that the app's world posts to as soon as its page holds a
// frame (its body is the page's URL). Pages never see it.
const char* framesSeenHandler();

// The sender of a message as the app's world posted it: the main frame of the document that sent
// it, or a frame of it when the page holds frames. Nothing of the body is read.
platform::webkit::WKFrameInfo senderOf(JSCValue* relayed);
// The body, read only for a sender that may post: what the page passed, through JSON (null for what
// JSON cannot hold).
platform::webkit::ScriptValue bodyOf(JSCValue* relayed);

}  // namespace pravix::desktop::pagebridge
