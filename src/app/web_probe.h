#pragma once
// What the browser test reads of the page. Qt draws the whole client into
// one canvas, so a test sees no elements; this gives it, through embind, the
// visible widgets that carry a text or a name, with their rectangles in the
// page's CSS pixels, and which view and screen are shown. The test then
// clicks and drags at those places with real browser input.
//
//   Module.quelvarnProbe(query)  JSON: [{"name","kind","text","x","y","w","h"}]
//                                for the widgets whose object name or text is
//                                `query` (all of them for "")
//   Module.quelvarnView()        JSON: {"view": …, "screen": …, "toasts": [...]}
//
// Only the browser build installs it; elsewhere install does nothing.

class Root;

namespace WebProbe {

void install(Root* root);

} // namespace WebProbe
