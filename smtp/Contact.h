#pragma once

#include <QString>

namespace Qpx {

// A recipient or sender: display name and e-mail address.
class Contact {
public:
    void EmailAddr(const QString& value) { m_emailAddr = value; }
    QString EmailAddr() const { return m_emailAddr; }
    void DispName(const QString& value) { m_dispName = value; }
    QString DispName() const { return m_dispName; }

private:
    QString m_dispName;
    QString m_emailAddr;
};

} // namespace Qpx
