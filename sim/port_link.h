#pragma once
// The port link: a symlink such as PROGRAMFOLDER/ports/COM1 that points at the
// slave device, so the program finds the simulator under a COM number.

#include <QString>

namespace kalvento::sim {

class PortLink {
public:
    PortLink() = default;
    ~PortLink() { remove(); }
    PortLink(const PortLink &) = delete;
    PortLink &operator=(const PortLink &) = delete;

    // Creates the folder if needed and the link. A stale symlink in its place is
    // replaced; anything else there is left alone and reported.
    bool create(const QString &linkPath, const QString &target, QString *error);
    // Removes the link if it still points where this one put it.
    void remove();

private:
    QString m_path;
    QString m_target;
};

} // namespace kalvento::sim
