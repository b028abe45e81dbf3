// Makes the user guide's HTML: every Markdown page under the guide's language folders becomes
// an HTML page of the same name, its links to other pages following it, and the pictures are
// copied beside them.
//
// Usage: guide_html docs/guide out-folder

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>
#include <cstdio>

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

bool MakePage(const QString& source, const QString& target) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString markdown = QString::fromUtf8(file.readAll());
    static const QRegularExpression pageLink(QStringLiteral(R"(\]\(([^):/]+)\.md(#[^)]*)?\))"));
    markdown.replace(pageLink, QStringLiteral("](\\1.html\\2)"));
    QTextDocument page;
    page.setMarkdown(markdown);
    QString html = page.toHtml();
    // The first heading names the page in the browser's title.
    const QString title = markdown.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#'));
    html.replace(QStringLiteral("<head>"), QStringLiteral("<head><title>") +
                                               title.trimmed().toHtmlEscaped() +
                                               QStringLiteral("</title>"));
    return Write(target, html.toUtf8());
}

} // namespace

int main(int argc, char* argv[]) {
    // Laying out the page needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: guide_html guide-folder out-folder\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QDir target(QString::fromLocal8Bit(argv[2]));
    QDirIterator files(source.path(), {QStringLiteral("*.md"), QStringLiteral("*.png")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = source.relativeFilePath(path);
        bool made = false;
        if (path.endsWith(QStringLiteral(".md"))) {
            made = MakePage(path, target.filePath(relative.chopped(3) + QStringLiteral(".html")));
        } else {
            QFile picture(path);
            made = picture.open(QIODevice::ReadOnly) &&
                   Write(target.filePath(relative), picture.readAll());
        }
        if (!made) {
            std::fprintf(stderr, "guide_html: cannot make %s\n", qPrintable(relative));
            return 1;
        }
    }
    return 0;
}
