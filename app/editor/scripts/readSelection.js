// The selection as such offsets, both found in one walk. A point's offset counts the places
// before it: a text's when the point is past its end, a break's once past it, a block's once
// the point is within it. That is everything the walk meets before the first node at or after
// the point; within a text, the point's own offset is added. Nodes are told apart by identity,
// so the walk costs the same for any selection, the whole body too.
(function () {
  var s = window.getSelection();
  if (!document.body || s.rangeCount === 0) return [0, 0];
  var r = s.getRangeAt(0);
  // The node after n's subtree in document order, or null at the body's end.
  function past(n) {
    for (; n && n !== document.body; n = n.parentNode)
      if (n.nextSibling) return n.nextSibling;
    return null;
  }
  // The first element or text at or after the point, or null at the body's end. A point in a
  // text, or in a break, which is not past it, is at that node.
  function after(node, at) {
    if (node.nodeType === 3 || node.nodeName === 'BR') return node;
    for (var n = node.childNodes[at] || past(node); n; n = n.firstChild || past(n))
      if (n.nodeType === 1 || n.nodeType === 3) return n;
    return null;
  }
  var points = [[r.startContainer, r.startOffset], [r.endContainer, r.endOffset]];
  var marks = points.map(function (p) { return after(p[0], p[1]); });
  var found = [undefined, undefined];
  function offsets(seen) {
    return found.map(function (f) { return f === undefined ? seen : f; });
  }
  var total = lineUnits(function () {}, function (n, seen) {
    for (var i = 0; i < 2; ++i)
      if (found[i] === undefined && n === marks[i])
        found[i] = seen + (n.nodeType === 3 && n === points[i][0] ? points[i][1] : 0);
    if (found[0] !== undefined && found[1] !== undefined) return found;
  });
  return Array.isArray(total) ? total : offsets(total);
})()
