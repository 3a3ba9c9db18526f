// Spliced in at the end of the page under test: once everything has loaded,
// checks the rendered DOM and writes one line per check into
// <pre id="check-results">, which the test reads from Chromium's DOM dump.
window.addEventListener('load', function () {
  var lines = [];
  function check(name, ok, detail) { lines.push((ok ? 'PASS ' : 'FAIL ') + name + (ok ? '' : ': ' + detail)); }
  function cell(text) {
    return Array.prototype.find.call(document.querySelectorAll('.ip-table td, .ip-table th'),
                                     function (c) { return c.textContent.trim() === text; });
  }
  function width(element) { return element ? element.getBoundingClientRect().width : -1; }
  function height(element) { return element ? element.getBoundingClientRect().height : -1; }

  check('no script errors, blocked loads or dialogs', window.pageProblems.length === 0, window.pageProblems.join('; '));
  check('nothing fetched', performance.getEntriesByType('resource').length === 0,
        performance.getEntriesByType('resource').map(function (r) { return r.name; }).join(' '));

  var bodies = document.querySelectorAll('.ip-formula-body');
  var typeset = document.querySelectorAll('.ip-formula-body .katex-display .katex-html');
  check('every formula typeset', bodies.length === 2 && typeset.length === bodies.length,
        bodies.length + ' formulas, ' + typeset.length + ' typeset');
  check('no formula error', document.querySelectorAll('.katex-error').length === 0, 'KaTeX reported an error');
  check('a fraction typeset', document.querySelectorAll('.ip-formula-body .mfrac').length === 1, 'no .mfrac');
  var images = document.querySelectorAll('.ip-picture img');
  var decoded = Array.prototype.filter.call(images, function (i) { return i.complete && i.naturalWidth > 0; });
  check('every picture decoded', images.length === 2 && decoded.length === 2, decoded.length + ' of ' + images.length);
  var red = document.querySelector('img[alt="Red block"]');
  check('the PNG has its size', red && red.naturalWidth === 4 && red.naturalHeight === 3,
        red ? red.naturalWidth + 'x' + red.naturalHeight : 'missing');

  var wide = cell('Both columns'), left = cell('1.5'), right = cell('2.5'), beam = cell('Beam');
  check('a spanning cell spans two columns', wide && wide.colSpan === 2 &&
        Math.abs(width(wide) - width(left) - width(right)) <= 2,
        'width ' + width(wide) + ' against ' + width(left) + ' + ' + width(right));
  check('a cell spans two rows', beam && beam.rowSpan === 2 &&
        Math.abs(height(beam) - height(left) - height(wide)) <= 2,
        'height ' + height(beam) + ' against ' + height(left) + ' + ' + height(wide));
  check('header cells span', cell('Values') && cell('Values').colSpan === 2, 'Values does not span');
  check('table markup reduced to structure',
        document.querySelectorAll('.ip-table script, .ip-table [onclick], .ip-table [id]').length === 0,
        'a script, handler or id survived');

  var centred = Array.prototype.find.call(document.querySelectorAll('.ip-paragraph'),
                                          function (p) { return p.textContent.indexOf('A centred paragraph') === 0; });
  check('alignment applied', centred && getComputedStyle(centred).textAlign === 'center', 'not centred');
  check('width shown', centred && centred.dataset.width === '60', 'no width');
  check('formatting rendered', document.querySelector('.ip-paragraph b') && document.querySelector('.ip-paragraph sub'),
        'no <b> or <sub>');
  var nested = document.querySelector('.ip-list-item[data-depth="2"]');
  var top = document.querySelector('.ip-list-item[data-depth="1"]');
  check('nested list items indented', nested && top && nested.getBoundingClientRect().left > top.getBoundingClientRect().left,
        'not indented');
  check('every section shown', document.querySelectorAll('section.ip-section').length === 1, 'sections missing');

  // The fonts KaTeX typesets with come from the page itself (data URLs).
  document.fonts.load('16px KaTeX_Main', 'x').then(function (faces) {
    check('KaTeX fonts loaded from the page', faces.length > 0 && faces.every(function (f) { return f.status === 'loaded'; }),
          faces.length + ' faces');
  }, function (error) {
    check('KaTeX fonts loaded from the page', false, String(error));
  }).then(function () {
    var out = document.createElement('pre');
    out.id = 'check-results';
    out.textContent = '\n' + lines.join('\n') + '\n';
    document.body.appendChild(out);
  });
});
