/*
 * Tries each hint and the current text at the label's width, restores the current text and grows
 * the label to the tallest height.
 */
#include "app/HintLabel.h"

#include <QLabel>

#include <algorithm>

namespace Tavrel {

void HintLabel::Fit(QLabel* label, const QStringList& texts) {
    label->ensurePolished();
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString shown = label->text();
    int height = label->height();
    for (const QString& text : texts + QStringList{shown}) {
        label->setText(text);
        height = std::max(height, label->heightForWidth(label->width()));
    }
    label->setText(shown);
    label->resize(label->width(), height);
}

} // namespace Tavrel
