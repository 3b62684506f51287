// Edit > Paste: the page's own paste, as Ctrl+V gives it.
(function () {
  window.pasting = true;
  window.pasted = null;
  try { document.execCommand('paste'); } finally { window.pasting = false; }
  if (window.pasted !== null) window.insertPasted(window.pasted);
  window.pasted = null;
  return true;
})()
