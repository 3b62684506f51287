#pragma once

#include <QValidator>

namespace Tavrel {

// Keeps a recipient box on one line: a column of addresses pasted, dropped or put in any other
// way becomes entries separated by commas, as the send splits them; blank lines name nobody.
class RecipientLines : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;

    // The text with each line break between entries as ", " (a comma already there is kept
    // alone); unchanged when it holds no line break.
    static QString Joined(const QString& text);
};

} // namespace Tavrel
