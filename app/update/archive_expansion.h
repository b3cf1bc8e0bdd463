#pragma once

#include "archive_limits.h"
#include "name_rules.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <cstdint>

struct ArchiveExpansionResult {
    // The files the archive wrote, relative to the work directory and "/"-separated, in archive
    // order: the run checks any listed entry among them again before the launch.
    QStringList writtenFiles;
    // The tool's warning text, its lines joined with "; ", when it succeeded with a warning
    // (unzip's exit code 1, as for archives made on Windows with backslash separators); empty
    // otherwise.
    QString warning;
    // The expanded total, as declared and verified.
    std::uint64_t expandedBytes = 0;
};

// Expands `archive` into `folder` below `workDir` (the work directory itself when `folder` is
// empty; "/" separates), overwriting files that exist. Before anything is written the archive is
// inspected (ArchiveInspection: no links, no encrypted or special members, every member inside
// the work directory and clear of the engine's files, every member's data true to its declared
// size), its expanded total is held to `limits` and to the free space of the destination's file
// system, and no member path may pass through a link already there. Then the platform's tool
// (unzip; Windows: PowerShell's Expand-Archive) runs with no terminal and no input, takes both
// paths literally and is stopped after `limits.timeLimit`. Afterwards every written file must be
// there with its declared size. Failures throw AppException with "Zip açma başarısız: " and a
// Turkish reason, or the tool's error text; a tool that cannot start throws PlatformException.
// Writes no log line: the caller logs the result.
QCoro::Task<ArchiveExpansionResult> expandArchive(QString archive, QString workDir, QString folder,
                                                  NameRules rules, ArchiveLimits limits = {});
