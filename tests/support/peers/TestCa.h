#pragma once
// A certificate authority made with openssl for one test process, and a server certificate
// it signed.
//
//   const Peers::TestCa& ca = Peers::TestCa::trusted();   // made once, SSL_CERT_FILE set
//   ca.certFile(), ca.keyFile()                           // for a TLS server on 127.0.0.1
//
//   Peers::TestCa stranger;                                // a CA nobody trusts
//   Peers::TestCa other({"example.org"});                  // a cert for another host name
//   ca.issue("mail", {"mail.example.org"});                // mail.pem/mail.key, same CA
//   ca.certDir()                                           // the CA in a folder for SSL_CERT_DIR
//
// trusted() sets SSL_CERT_FILE to its CA file; call it before the first TLS use. Names that
// look like IPv4 addresses go into the certificate as IP entries, others as DNS entries.
#include <QStringList>
#include <QTemporaryDir>

namespace Peers {

class TestCa {
public:
    explicit TestCa(const QStringList& hostNames = {"localhost", "127.0.0.1"});

    bool isValid() const { return m_valid; }
    QString caFile() const { return m_dir.filePath("ca.pem"); }
    QString certFile() const { return m_dir.filePath("server.pem"); }
    QString keyFile() const { return m_dir.filePath("server.key"); }
    // Another certificate signed by this CA: baseName.pem and baseName.key in dir(). Negative
    // days give a certificate that expired before it was issued.
    bool issue(const QString& baseName, const QStringList& hostNames, int days = 3) const;
    QString dir() const { return m_dir.path(); }
    // A folder holding the CA under its subject hash, as OpenSSL looks it up; empty on failure.
    QString certDir() const;
    void trust() const;

    static const TestCa& trusted();

private:
    bool openssl(const QStringList& args) const;
    static QStringList keyOptions();

    QTemporaryDir m_dir;
    bool m_valid = false;
};

} // namespace Peers
