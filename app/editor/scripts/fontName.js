// A face for the selection. The editor writes none where the face already shows, as the page's
// own default font does; a face of no font shows nowhere, so it is written, then named as
// chosen, and the mail names the font the editor showed. With nothing selected the stand-in
// face is kept for what is typed next and named as chosen as soon as the text is there.
(function (name) {
  var temp = 'x-chosen-face-' + Date.now();
  if (!document.execCommand('fontName', false, temp)) return false;
  window.chosenFaces = window.chosenFaces || {};
  window.chosenFaces[temp] = name;
  function nameFaces() {
    var faces = document.querySelectorAll('font[face^="x-chosen-face-"]');
    for (var i = 0; i < faces.length; i++) {
      var chosen = window.chosenFaces[faces[i].getAttribute('face')];
      if (chosen) faces[i].setAttribute('face', chosen);
    }
    var styled = document.querySelectorAll('[style*="x-chosen-face-"]');
    for (var j = 0; j < styled.length; j++) {
      var face = styled[j].style.fontFamily.replace(/["']/g, '');
      if (window.chosenFaces[face])
        styled[j].style.fontFamily = '"' + window.chosenFaces[face].replace(/["\\]/g, '') + '"';
    }
  }
  nameFaces();
  if (!window.namingFaces) {
    window.namingFaces = true;
    document.addEventListener('input', nameFaces, true);
  }
  return true;
})
