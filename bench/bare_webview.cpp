// The memory baseline for the app benchmark: one QtWebEngine window with a trivial page,
// nothing else, shown maximised as the app shows its settings window (a window's buffers
// grow with its area). Prints "loaded" once the page has loaded.
#include <QApplication>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        std::printf("%s\n", ok ? "loaded" : "failed");
        std::fflush(stdout);
    });
    view.setHtml(QStringLiteral("<!doctype html><title>bare</title><p>bare page</p>"));
    view.resize(1280, 820);
    view.showMaximized();
    return QApplication::exec();
}
