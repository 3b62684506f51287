#include "tests/support/peers/TestCa.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>

namespace Peers {

namespace {

QString subjectAltNames(const QStringList& hostNames) {
    QStringList entries;
    for (const QString& name : hostNames)
        entries << (QHostAddress(name).isNull() ? "DNS:" : "IP:") + name;
    return entries.join(',');
}

} // namespace

TestCa::TestCa(const QStringList& hostNames) {
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(m_dir.filePath("server.ext"));
    if (!m_dir.isValid() || !ext.open(QIODevice::WriteOnly))
        return;
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\nsubjectAltName=" +
              subjectAltNames(hostNames).toUtf8() + "\n");
    ext.close();
    m_valid =
        openssl(QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3", "-subj",
                            "/CN=Corvimo Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
        openssl(QStringList{"req"} + ec +
                QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                            "/CN=" + hostNames.value(0)}) &&
        openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-out", "server.pem", "-days", "3", "-extfile", "server.ext"});
}

bool TestCa::openssl(const QStringList& args) const {
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void TestCa::trust() const {
    qputenv("SSL_CERT_FILE", QFile::encodeName(caFile()));
}

const TestCa& TestCa::trusted() {
    static const TestCa ca;
    [[maybe_unused]] static const bool set = (ca.trust(), true);
    return ca;
}

} // namespace Peers
