// The selection as such offsets.
(function () {
  var s = window.getSelection();
  if (!document.body || s.rangeCount === 0) return [0, 0];
  var r = s.getRangeAt(0);
  function offset(node, at) {
    var before = document.createRange();
    before.setStart(document.body, 0);
    before.setEnd(node, at);
    var p = document.createRange();
    return lineUnits(function (n, seen, units) {
      if (n === node && n.nodeType === 3) return seen + at;
      // A text counts once the point is past its end, a break once past it, a block once
      // the point is within it.
      if (n.nodeType === 3) p.setStart(n, units);
      else if (n.tagName === 'BR') p.setStartAfter(n);
      else p.setStart(n, 0);
      if (before.comparePoint(p.startContainer, p.startOffset) > 0) return seen;
    });
  }
  return [offset(r.startContainer, r.startOffset), offset(r.endContainer, r.endOffset)];
})()
