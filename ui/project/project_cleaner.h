#pragma once

namespace core::facade {
class Facades;
}

namespace ui::project {

// Empties the project before a new one starts: every scene's overlay objects deleted, every scene cleared and
// taken out of the collection, then the global scene cleared. Without facades it does nothing.
class ProjectCleaner
{
public:
    explicit ProjectCleaner(core::facade::Facades* facades) : m_facades(facades) {}

    void clean();

private:
    core::facade::Facades* m_facades;
};

} // namespace ui::project
