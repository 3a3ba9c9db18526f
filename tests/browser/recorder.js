// Spliced in before any other script of the page under test: records every
// script error, every blocked load and every dialog the page tries to open.
window.pageProblems = [];
window.addEventListener('error', function (event) {
  window.pageProblems.push('script error: ' + event.message);
});
document.addEventListener('securitypolicyviolation', function (event) {
  window.pageProblems.push('blocked load: ' + event.blockedURI + ' (' + event.violatedDirective + ')');
});
window.alert = function (text) { window.pageProblems.push('alert: ' + text); };
