// The document whole: every node of the document, so a doctype and comments around <html>
// come back too.
(function () {
  var out = '';
  for (var n = document.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 10) {
      out += '<!DOCTYPE ' + n.name + (n.publicId ? ' PUBLIC "' + n.publicId + '"' : '') +
             (n.systemId ? (n.publicId ? ' "' : ' SYSTEM "') + n.systemId + '"' : '') + '>';
    } else if (n.nodeType === 8) {
      out += '<!--' + n.data + '-->';
    } else if (n.nodeType === 1) {
      out += n.outerHTML;
    }
    if (n.nextSibling) out += '\r\n';
  }
  return out;
})()
