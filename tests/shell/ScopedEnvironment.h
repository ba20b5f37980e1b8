#pragma once
// Changes the user's environment as the shell layer sees it (shell::userEnvironment(), what the opener
// gets and where PATH is read), and the working directory, for one test, and puts them back afterwards.
// The process's own environment stays untouched: it is not to be changed while threads run.

#include "shell/Environment.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ScopedEnvironment {
public:
    ScopedEnvironment() : m_saved(shell::userEnvironment()) {}
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

    void set(const char* name, const QByteArray& value);
    void unset(const char* name);
    [[nodiscard]] bool changeDirectory(const QString& path);

private:
    shell::Environment m_saved;
    std::optional<QString> m_savedDirectory;
};
