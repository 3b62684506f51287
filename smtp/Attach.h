#pragma once

#include <QString>

namespace Qpx {

// An attachment: the name shown in the mail and the path of the file that is sent.
class Attach {
public:
    void FileName(const QString& value) { m_fileName = value; }
    QString FileName() const { return m_fileName; }
    void FullName(const QString& value) { m_fullName = value; }
    QString FullName() const { return m_fullName; }

private:
    QString m_fileName;
    QString m_fullName;
};

} // namespace Qpx
