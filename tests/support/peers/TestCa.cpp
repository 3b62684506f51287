/*
 * Builds a throwaway certificate authority with openssl in a temporary folder and issues server
 * certificates from it. The constructor makes the self-signed CA and then a "server" certificate
 * for the given host names. Every openssl step runs in that folder, so relative file names land
 * there. trusted shares one default instance for the process and points SSL_CERT_FILE at its CA.
 */
#include "tests/support/peers/TestCa.h"

#include <QDir>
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
    // Each step runs only if the one before succeeded. The CA is valid for three days and may sign
    // only certificates and revocation lists.
    m_valid =
        m_dir.isValid() &&
        openssl(QStringList{"req", "-x509"} + keyOptions() +
                QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3", "-subj",
                            "/CN=Corvimo Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
        issue("server", hostNames);
}

QStringList TestCa::keyOptions() {
    // An unencrypted P-256 key, so no step asks for a passphrase.
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
}

bool TestCa::issue(const QString& baseName, const QStringList& hostNames, int days) const {
    QFile ext(m_dir.filePath(baseName + ".ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\nsubjectAltName=" +
              subjectAltNames(hostNames).toUtf8() + "\n");
    ext.close();
    // The request's common name is the first host name, or empty when none is given.
    // -CAcreateserial writes a serial file in the folder on first use.
    return openssl(QStringList{"req"} + keyOptions() +
                   QStringList{"-keyout", baseName + ".key", "-out", baseName + ".csr", "-subj",
                               "/CN=" + hostNames.value(0)}) &&
           openssl({"x509", "-req", "-in", baseName + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", baseName + ".pem", "-days", QString::number(days),
                    "-extfile", baseName + ".ext"});
}

QString TestCa::certDir() const {
    // Copies ca.pem into certs once, then runs openssl rehash to add the hash-named links that a
    // directory lookup needs. Returns an empty string on failure.
    const QString folder = m_dir.filePath("certs");
    const bool made =
        QDir().mkpath(folder) &&
        (QFile::exists(folder + "/ca.pem") || QFile::copy(caFile(), folder + "/ca.pem")) &&
        openssl({"rehash", folder});
    return made ? folder : QString();
}

bool TestCa::openssl(const QStringList& args) const {
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", args);
    // Success needs a normal exit with code 0 within 30 seconds.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void TestCa::trust() const {
    // Affects this process and the programs it starts afterwards.
    qputenv("SSL_CERT_FILE", QFile::encodeName(caFile()));
}

const TestCa& TestCa::trusted() {
    // Built on the first call; the static bool makes trust run exactly once.
    static const TestCa ca;
    [[maybe_unused]] static const bool set = (ca.trust(), true);
    return ca;
}

} // namespace Peers
