// The floor for the scheduler's idle cost: a bare QCoreApplication with the scheduler's two
// timers doing nothing, built on its own so that it maps nothing of ours.
#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer searcher;
    QTimer sender;
    for (auto [timer, interval] : {std::pair{&searcher, 60000}, std::pair{&sender, 65535}}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, [] {});
        timer->start();
    }
    return app.exec();
}
