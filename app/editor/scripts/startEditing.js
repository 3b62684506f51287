// Design mode on, and plain text pasted as text nodes with a break at each line end, blanks
// kept visible as typing keeps them, tabs in a preformatted span: one insert, one Undo step,
// and far faster for a large text than a paragraph per line. A long text's lines between its
// first and its last go in blocks of a thousand: the page takes a second insert into one long
// run of breaks only after minutes. The first line joins the caret's line, the last the text
// after the caret. HTML is cleaned first and pasted the same way (see cleanPastedHtml); pictures
// and files alone paste as the page pastes them.
document.designMode = 'on';
document.execCommand('styleWithCSS', false, false);
window.keysSeen = 0;
window.countKey = window.countKey || function () { window.keysSeen++; };
document.addEventListener('keydown', window.countKey, true);
// The selection just before each of the latest presses of a mouse button, by number: a paste
// still on its way when the user clicks lands where the selection was when it was given.
window.clicksSeen = 0;
window.beforeClick = {};
window.countClick = window.countClick || function () {
  var s = window.getSelection(), n = ++window.clicksSeen;
  window.beforeClick[n] = s.rangeCount ? s.getRangeAt(0).cloneRange() : null;
  delete window.beforeClick[n - 16];
};
document.addEventListener('mousedown', window.countClick, true);
if (!window.pastesPlain) {
  window.pastesPlain = true;
  window.pasted = null;
  window.plainPasteHtml = function (text) {
    function line(run) {
      return run.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                .replace(/ (?= )/g, '&nbsp;').replace(/^ /, '&nbsp;').replace(/ $/, '&nbsp;')
                .replace(/\t/g, '<span style="white-space:pre">\t</span>');
    }
    // Whether the caret's line goes on after it, before a break or a block.
    function lineGoesOn() {
      var s = window.getSelection();
      if (!s.rangeCount || !document.body) return false;
      var r = s.getRangeAt(0), node = r.endContainer, at = r.endOffset, next;
      var walk = document.createTreeWalker(document.body,
                                           NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
      if (node.nodeType === 3) {
        if (/[^ \t\r\n]/.test(node.data.slice(at))) return true;
        walk.currentNode = node;
        next = walk.nextNode();
      } else if (at < node.childNodes.length) {
        next = node.childNodes[at];
        walk.currentNode = next;
      } else {
        walk.currentNode = node;
        next = walk.nextSibling() || (walk.parentNode() && walk.nextSibling());
      }
      var blocks = /^(P|DIV|LI|TR|TD|TH|H[1-6]|BLOCKQUOTE|PRE|TABLE|UL|OL|DL|DT|DD|ADDRESS|HR)$/;
      for (var n = next; n; n = walk.nextNode()) {
        if (n.nodeType === 3) {
          if (/[^ \t\r\n]/.test(n.data)) return true;
        } else if (n.tagName === 'BR' || blocks.test(n.tagName)) {
          return false;
        } else if (n.tagName === 'IMG') {
          return true;
        }
      }
      return false;
    }
    var lines = text.split(/\r\n|\r|\n/).map(line), last = lines.length - 1, perBlock = 1000;
    // A text that ends in a line break where the caret's line ends leaves the caret on an empty
    // last line of the last block: a break after the blocks would take the caret to the start
    // of the block that follows.
    var endsLine = last > 0 && lines[last] === '' && !lineGoesOn(), html;
    if (last < perBlock && !endsLine) {
      html = lines.join('<br>');
    } else {
      var tail = '', end = last + 1;
      if (!endsLine) {
        tail = lines[last] === '' ? lines[--last] + '<br>' : lines[last];
        end = last;
      }
      var parts = [lines[0]];
      for (var i = 1; i < end; i = to) {
        var to = Math.min(i + perBlock, end);
        if (endsLine && to === end - 1) to = end; // the empty last line not alone in a block
        var block = lines.slice(i, to);
        // A block's last line, when empty, needs a break of its own to show.
        parts.push('<div>' + block.join('<br>') + (block[block.length - 1] === '' ? '<br>' : '') +
                   '</div>');
      }
      // The caret's empty last line is found again after the insert: see insertPasted.
      if (endsLine)
        parts[parts.length - 1] = '<div data-paste-end="">' + parts[parts.length - 1].slice(5);
      parts.push(tail);
      html = parts.join('');
    }
    return html;
  };
  // Pasted HTML as a mail may hold it: parsed in a document that loads and runs nothing, with
  // no elements that load, run or style the whole message, no event handlers and no script
  // addresses; text, structure and inline styles stay. The page's own paste of a style-sheet
  // link to the web together with a style element ends the render process.
  window.cleanPastedHtml = function (html) {
    var doc = new DOMParser().parseFromString(html, 'text/html');
    var drop = 'script,style,link,meta,base,title,iframe,frame,frameset,object,embed,applet';
    var found = doc.querySelectorAll(drop);
    for (var i = 0; i < found.length; i++) found[i].remove();
    var walk = doc.createTreeWalker(doc.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_COMMENT);
    var comments = [];
    var addresses = /^(href|src|action|formaction|background|data|poster|cite|xlink:href)$/;
    for (var n = walk.nextNode(); n; n = walk.nextNode()) {
      if (n.nodeType === 8) { comments.push(n); continue; }
      for (var a = n.attributes.length - 1; a >= 0; a--) {
        var name = n.attributes[a].name.toLowerCase();
        // An address as the page reads it: blanks and control characters inside the scheme
        // do not count.
        var value = n.attributes[a].value.replace(/[\u0000-\u0020]+/g, '');
        if (name.indexOf('on') === 0 ||
            (addresses.test(name) && /^(javascript|vbscript):/i.test(value)))
          n.removeAttribute(n.attributes[a].name);
      }
    }
    comments.forEach(function (c) { c.remove(); });
    return doc.body.innerHTML;
  };
  document.addEventListener('paste', function (e) {
    var data = e.clipboardData;
    if (!data) return;
    var markup = data.types.indexOf('text/html') >= 0 ? data.getData('text/html') : '';
    var html;
    if (markup) {
      html = window.cleanPastedHtml(markup);
    } else {
      if (data.files.length) return;
      var text = data.getData('text/plain');
      if (!text) {
        // Offered but not handed over: its program did not answer in time.
        if (data.types.indexOf('text/plain') >= 0) console.info('%PASTE_UNREAD%');
        return;
      }
      html = window.plainPasteHtml(text);
    }
    e.preventDefault();
    // Within our own paste command the page takes no second command: the command inserts it.
    if (window.pasting) window.pasted = html;
    else window.insertPasted(html);
  }, true);
  // Runs insert where the selection was after the page's first `clicks` presses of a mouse
  // button. A later press moved it: the insert goes where it was before that press, and the
  // selection the user has made since stays for what comes next. Otherwise the caret ends
  // after the insert, as a paste leaves it.
  window.atPasteMark = function (clicks, insert) {
    var at = window.clicksSeen > clicks ? window.beforeClick[clicks + 1] : null;
    var s = window.getSelection(), now = s.rangeCount ? s.getRangeAt(0).cloneRange() : null;
    if (!at || (now && at.compareBoundaryPoints(Range.START_TO_START, now) === 0 &&
                at.compareBoundaryPoints(Range.END_TO_END, now) === 0))
      return insert();
    s.removeAllRanges();
    s.addRange(at.cloneRange());
    insert();
    if (now) {
      s.removeAllRanges();
      s.addRange(now);
    }
  };
  // The insert may leave the caret at the end of the last text rather than on the empty line
  // after it (a face wrapping the lines does), where the next paste's first line would join
  // that text: the caret goes onto that line.
  window.insertPasted = function (html) {
    document.execCommand('insertHTML', false, html);
    var end = document.querySelector('div[data-paste-end]');
    if (!end) return;
    end.removeAttribute('data-paste-end');
    var r = document.createRange();
    if (end.lastChild && end.lastChild.nodeName === 'BR') r.setStartBefore(end.lastChild);
    else r.setStart(end, end.childNodes.length);
    r.collapse(true);
    var s = window.getSelection();
    s.removeAllRanges();
    s.addRange(r);
  };
}
true
