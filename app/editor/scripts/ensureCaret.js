// A caret for commands that need one: at the start of the body when there is none.
(function () {
  var s = window.getSelection();
  if (s.rangeCount === 0 && document.body) {
    var r = document.createRange();
    r.setStart(document.body, 0);
    r.collapse(true);
    s.addRange(r);
  }
})();
