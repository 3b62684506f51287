// Offsets into the body's lines: its text, with one place for each line break and for each
// block after the first, so the end of a line and an empty line after it are told apart.
// Applying a font wraps the text in new elements but keeps these offsets. visit(node, seen,
// units) is given each node that takes places, in order, until it answers with an offset;
// each(node, seen), when given, every node the walk meets, before its places count.
function lineUnits(visit, each) {
  var blocks = /^(P|DIV|LI|TR|TD|TH|H[1-6]|BLOCKQUOTE|PRE|TABLE|UL|OL|DL|DT|DD|ADDRESS|HR)$/;
  var walk = document.createTreeWalker(document.body,
                                       NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
  var seen = 0;
  for (var n = walk.nextNode(); n; n = walk.nextNode()) {
    if (each) {
      var at = each(n, seen);
      if (at !== undefined) return at;
    }
    var units = n.nodeType === 3 ? n.data.length
              : n.tagName === 'BR' || (seen > 0 && blocks.test(n.tagName)) ? 1 : 0;
    if (!units) continue;
    var found = visit(n, seen, units);
    if (found !== undefined) return found;
    seen += units;
  }
  return seen;
}
