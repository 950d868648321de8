#pragma once
// The replacements waiting for a document, and the rules that put them all in at once: one search
// for every placeholder, each found place replaced once, and the text put in never searched again.
#include <QList>
#include <QString>
#include <QStringList>

namespace office {

struct Replacement
{
    QString placeholder;
    QString value;
    bool operator==(const Replacement&) const = default;
};

// The replacements asked for a document, in the order asked. A placeholder asked again while its first
// replacement waits changes nothing: the first one has already taken every place it stands.
class PendingReplacements
{
  public:
    void add(const QString& placeholder, const QString& value);
    const QList<Replacement>& list() const { return list_; }
    bool empty() const { return list_.isEmpty(); }
    void clear() { list_.clear(); }
    // The position of the placeholder in the list, -1 when it is not there.
    int indexOf(const QString& placeholder) const;

  private:
    QList<Replacement> list_;
};

// Whether two placeholders can share characters where they stand in a text: one holds the other, or
// the end of one is the beginning of the other.
bool placeholdersOverlap(const QString& a, const QString& b);

// The placeholders in the order asked, cut into runs in which no two can overlap. Within a run the
// places found by one search are those of separate replacements in turn; a later run loses every
// place that an earlier one has taken.
QList<QStringList> searchRuns(const QStringList& placeholders);

// A regular expression that finds any of the placeholders as plain, case-sensitive text.
QString searchPattern(const QStringList& placeholders);

// The replacements made in a text one after another, each everywhere it stands, where the text put in
// by one is never searched by it or by the later ones.
QString replaceAllOnce(const QString& text, const QList<Replacement>& replacements);

} // namespace office
