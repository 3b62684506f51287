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
  // Pasted HTML as a mail may hold it, read in a document that loads and runs nothing and
  // judged by what it does, not by its names: the elements and attributes a rich mail body
  // needs stay, with addresses that open a page, a mail or a picture and styles that only
  // style. What runs, loads or restyles the whole message (scripts, style sheets, frames,
  // objects, media, forms' fields) goes with its content, and so do SVG and MathML, whose
  // animations can make any attribute a handler or an address; any other element gives way
  // to its content. The page's own paste of a style-sheet link to the web together with a
  // style element ends the render process.
  window.cleanPastedHtml = (function () {
    function names(list) {
      var set = Object.create(null);
      list.split(' ').forEach(function (name) { set[name] = true; });
      return set;
    }
    var kept = names('a abbr acronym address area article aside b bdi bdo big blockquote br ' +
                     'caption center cite code col colgroup dd del dfn div dl dt em figcaption ' +
                     'figure font footer h1 h2 h3 h4 h5 h6 header hr i img ins kbd li main map ' +
                     'mark nav nobr ol p pre q rp rt ruby s samp section small span strike ' +
                     'strong sub sup table tbody td tfoot th thead time tr tt u ul var wbr');
    var dropped = names('script style template noscript noembed noframes iframe frame ' +
                        'frameset object embed applet param link meta base title head audio ' +
                        'video source track canvas select datalist textarea input bgsound');
    var attributes = names('abbr align alt axis bgcolor border cellpadding cellspacing char ' +
                           'charoff class clear color colspan compact coords datetime dir ' +
                           'face frame headers height hspace id lang name noshade nowrap ' +
                           'rel reversed rowspan rules scope shape size span start summary ' +
                           'target title type usemap valign value vspace width wrap');
    var links = names('http https mailto ftp file tel news nntp cid mid');
    var pictures = names('http https file cid data');
    var addresses = {href: links, cite: links, src: pictures, background: pictures};
    // Style functions that compute a colour or a length; url() is an address.
    var functions = names('rgb rgba hsl hsla hwb calc min max clamp linear-gradient ' +
                          'radial-gradient repeating-linear-gradient ' +
                          'repeating-radial-gradient conic-gradient');
    // Properties that bind a program to the element in the engines that know them.
    var bindings = names('behavior -ms-behavior -moz-binding');
    // Names the page's own document has: an element of that name would hide them.
    var blank = document.implementation.createHTMLDocument('');

    // Whether an address is of one of the schemes, as the page reads it and as a reader would
    // that drops blanks and control characters anywhere in it.
    function opens(address, schemes) {
      var loose = address.replace(/[\s\u0000-\u001f\u007f-\u00a0\u200b-\u200f\ufeff]+/g, '')
                         .toLowerCase();
      // What comes before a colon that comes before any path is a scheme: one of these, and
      // not something that only a reader that drops its odd characters takes for one.
      var end = loose.search(/[:\/?#]/);
      var scheme = end >= 0 && loose[end] === ':' ? loose.slice(0, end) : '';
      if (scheme && !(/^[a-z][a-z0-9+.\-]*$/.test(scheme) && schemes[scheme])) return false;
      // A picture of its own bytes, but not a drawing that may hold script.
      if (scheme === 'data' && !/^data:image\/(?!svg)[a-z0-9.+\-]+[;,]/.test(loose))
        return false;
      var read;
      try { read = new URL(address, 'http://pasted.invalid/'); } catch (e) { return false; }
      return !!schemes[read.protocol.slice(0, -1)];
    }

    // The declarations of a style, split at semicolons outside strings and brackets.
    function declarations(style) {
      var parts = [], depth = 0, quote = '', from = 0;
      for (var i = 0; i < style.length; i++) {
        var c = style[i];
        if (quote) { if (c === quote) quote = ''; }
        else if (c === '"' || c === "'") quote = c;
        else if (c === '(') depth++;
        else if (c === ')') depth = Math.max(0, depth - 1);
        else if (c === ';' && !depth) { parts.push(style.slice(from, i)); from = i + 1; }
      }
      parts.push(style.slice(from));
      return parts.filter(function (part) { return /\S/.test(part); });
    }

    // A declaration that only styles: no escapes or comments that could hide what it is, no
    // property that binds a program, picture addresses only and no function but the plain
    // ones (expression(), image-set() and the like go).
    function styles(declaration) {
      if (/[\\{}<>]|\/\*|\*\//.test(declaration)) return false;
      var parts = /^\s*(-?[a-z][a-z0-9\-]*)\s*:([\s\S]*)$/i.exec(declaration);
      if (!parts || bindings[parts[1].toLowerCase()]) return false;
      var safe = true;
      var value = parts[2].replace(/url\(\s*("[^"]*"|'[^']*'|[^)'"\s]*)\s*\)/gi,
                                   function (all, address) {
        if (/^["']/.test(address)) address = address.slice(1, -1);
        safe = safe && opens(address, pictures);
        return 'u';
      });
      value = value.replace(/"[^"]*"|'[^']*'/g, 's');
      // Full-width letters some engines read as their ASCII forms.
      if (!safe || /["'\uff00-\uffef]/.test(value)) return false;
      value = value.replace(/([a-z][a-z0-9\-]*)\(/gi, function (all, name) {
        return functions[name.toLowerCase()] ? '' : all;
      });
      return value.indexOf('(') < 0;
    }

    function cleanStyle(element) {
      var all = declarations(element.getAttribute('style'));
      var kept = all.filter(styles);
      if (kept.length === all.length) return;
      if (kept.length) element.setAttribute('style', kept.map(function (d) { return d.trim(); })
                                                            .join('; ') + ';');
      else element.removeAttribute('style');
    }

    function cleanAttributes(element) {
      for (var a = element.attributes.length - 1; a >= 0; a--) {
        var attribute = element.attributes[a];
        var name = attribute.name.toLowerCase(), value = attribute.value;
        if (name === 'style') {
          cleanStyle(element);
          continue;
        }
        var schemes = addresses[name];
        // A value that reads as markup once out of its quotes goes: some readers take it out.
        var keep = !/<[\/!?a-z]/i.test(value) &&
                   (schemes ? opens(value, schemes) : attributes[name] &&
                    !((name === 'id' || name === 'name') && value in blank));
        if (!keep) element.removeAttribute(attribute.name);
      }
    }

    function clean(parent) {
      for (var node = parent.firstChild, next; node; node = next) {
        next = node.nextSibling;
        if (node.nodeType === Node.TEXT_NODE) continue;
        if (node.nodeType !== Node.ELEMENT_NODE ||
            node.namespaceURI !== 'http://www.w3.org/1999/xhtml' || dropped[node.localName]) {
          node.remove();
          continue;
        }
        clean(node);
        if (kept[node.localName]) {
          cleanAttributes(node);
        } else {
          while (node.firstChild) parent.insertBefore(node.firstChild, node);
          node.remove();
        }
      }
    }

    return function (html) {
      var doc = new DOMParser().parseFromString(html, 'text/html');
      clean(doc.body);
      return doc.body.innerHTML;
    };
  })();
  document.addEventListener('paste', function (e) {
    var data = e.clipboardData;
    if (!data) return;
    var markup = data.types.indexOf('text/html') >= 0 ? data.getData('text/html') : '';
    var html;
    if (markup) {
      // Nothing of it goes in uncleaned, whatever the cleaning meets.
      e.preventDefault();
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
