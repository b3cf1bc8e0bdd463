#pragma once

// Process-wide record of whether the host's window class is registered. Created on first use and
// never freed; used on the UI thread only.
class WindowClassRegistry {
public:
    static WindowClassRegistry& Get();

    // Registers the class unless it is registered already. The outcome is not checked: a class
    // that failed to register makes the window creation fail instead.
    void EnsureRegistered();
    void Unregister();
    bool IsRegistered() const { return m_registered; }

private:
    WindowClassRegistry() = default;
    bool m_registered = false;
};
