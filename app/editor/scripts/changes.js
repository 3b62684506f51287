// Whether a change made by the function changed the document, whatever else the page does.
(function (change) {
  var seen = new MutationObserver(function () {});
  seen.observe(document, {childList: true, subtree: true, characterData: true, attributes: true});
  try { change(); } finally { var changed = seen.takeRecords().length > 0; seen.disconnect(); }
  return changed;
})
