/*
 * Removes every NUL, then passes the rest through ContactForm::Blanked.
 */
#include "smtp/SubjectText.h"

#include "smtp/ContactForm.h"

namespace Qpx {

QString SubjectText::Clean(const QString& subject) {
    return ContactForm::Blanked(QString(subject).remove(QChar(0)));
}

} // namespace Qpx
