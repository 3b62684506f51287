// A caret at the end of the body when there is none: where a paste given to an ended page lands
// in the renewed document, after what the window kept of it.
(function () {
  var s = window.getSelection();
  if (s.rangeCount === 0 && document.body) {
    var r = document.createRange();
    r.selectNodeContents(document.body);
    r.collapse(false);
    s.addRange(r);
  }
})();
