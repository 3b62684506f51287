// The text of HTML as a reader sees it: breaks and blocks become line ends, runs of blanks one
// except non-breaking ones. Given a node in place of HTML text, the text of that node.
(function (html) {
  var root = html;
  if (typeof html === 'string') {
    var doc = document.implementation.createHTMLDocument('');
    doc.documentElement.innerHTML = html;
    root = doc.body || doc.documentElement;
  }
  var blocks = /^(P|DIV|LI|TR|H[1-6]|BLOCKQUOTE|PRE|TABLE|UL|OL|DL|DT|DD|ADDRESS|HR)$/;
  // Pieces joined once at the end: a string grown and looked at after every block would cost
  // the page time in the square of a large body's length.
  var parts = [], atLineStart = true;
  function add(s) { if (s) { parts.push(s); atLineStart = s.charAt(s.length - 1) === '\n'; } }
  function nl() { if (parts.length && !atLineStart) add('\n'); }
  function walk(node) {
    for (var n = node.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3) add(n.data.replace(/[ \t\r\n]+/g, ' '));
      else if (n.nodeType !== 1) continue;
      else if (n.tagName === 'BR') add('\n');
      else if (/^(SCRIPT|STYLE|HEAD|TITLE)$/.test(n.tagName)) continue;
      else if (blocks.test(n.tagName)) { nl(); walk(n); nl(); }
      else if (n.tagName === 'TD' || n.tagName === 'TH') { walk(n); add('\t'); }
      else walk(n);
    }
  }
  walk(root);
  var out = parts.join('');
  // Blanks the page keeps (non-breaking) stay, indentation included.
  return out.replace(/ *\n */g, '\n').replace(/\n+$/, '').replace(/\u00a0/g, ' ')
            .replace(/\n/g, '\r\n');
})
