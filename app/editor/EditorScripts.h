#pragma once

#include <QString>

namespace Tavrel {

// The editor's scripts for its page, compiled in as resources (scripts/<name>.js) and read once.
QString Script(const char* name);
// A text as a JavaScript string literal.
QString JsLiteral(const QString& text);

} // namespace Tavrel
