// Selects from one such offset to another; an offset past the body goes to its end.
(function (start, end) {
  if (!document.body) return false;
  function point(offset) {
    var p = document.createRange();
    p.selectNodeContents(document.body);
    p.collapse(false);
    lineUnits(function (n, seen, units) {
      if (n.nodeType === 3 && offset <= seen + units) p.setStart(n, offset - seen);
      // Just before a break or a block: the end of the line before it.
      else if (n.nodeType !== 3 && offset === seen) p.setStartBefore(n);
      else return;
      return 0;
    });
    return p;
  }
  var r = point(start), to = point(end);
  r.setEnd(to.startContainer, to.startOffset);
  var s = window.getSelection();
  s.removeAllRanges();
  s.addRange(r);
  return true;
})
