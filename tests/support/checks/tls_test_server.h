#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QStringList>
#include <QUrl>

class QSslSocket;

// A TLS server on 127.0.0.1 for tests of the transport: it offers "h2" and "http/1.1" by ALPN, preferring
// "h2" as a public host does, and records what each connection negotiated. It speaks HTTP/1.1 only: such
// a request gets a small body chosen by its path (a picture for a path ending ".png", a translation for
// one beginning "/translate", a JSON object otherwise); a connection that chose "h2" is recorded and
// closed. Its certificate is made for these tests alone; `trustCertificate()` adds it to the process's
// default TLS configuration, which every client of the application reads.
class TlsTestServer : public QObject {
    Q_OBJECT
public:
    explicit TlsTestServer(QObject *parent = nullptr);

    // The server's own certificate, which trustCertificate() trusts.
    static QSslCertificate certificate();
    static void trustCertificate();

    bool listen();
    // "https://127.0.0.1:<port>"
    QUrl origin() const;
    // What each connection negotiated by ALPN, in order ("" when it offered nothing).
    QStringList negotiated() const { return m_negotiated; }
    // The paths answered over HTTP/1.1, in order.
    QStringList answered() const { return m_answered; }

private:
    void take(QSslSocket *socket);
    void read(QSslSocket *socket);

    QSslServer m_server;
    QHash<QSslSocket *, QByteArray> m_received;
    QStringList m_negotiated;
    QStringList m_answered;
};
