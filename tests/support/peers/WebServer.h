#pragma once
// A web server on 127.0.0.1 that serves the files of a folder over HTTPS with the trusted test
// CA's certificate (https_files.py); stopped by its process id when it goes out of scope.
//
//   Peers::WebServer web(folder);
//   web.baseUrl()     // "https://127.0.0.1:<port>/"
//   Peers::WebServer endless(folder, {"latestver.txt"});  // that name's body never ends
//   Peers::WebServer slow(folder, {}, {"latestver.txt"}); // that name waits for release()
//   web.stop();       // a server that is gone: connections are refused
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Peers {

class WebServer {
public:
    explicit WebServer(const QString& folder, const QStringList& endless = {},
                       const QStringList& held = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // The held names are answered from now on, the requests waiting so far too.
    void release();
    void stop();

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace Peers
