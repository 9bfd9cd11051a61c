// Commands that save and bring back the whole data directory: backup, restore.
#include <optional>

#include "backup/app_dir_backup.h"
#include "backup/app_dir_restore.h"
#include "commands/cli_support.h"
#include "store/writer_lock.h"

namespace hf::cli {
namespace {

int runBackup(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    // Held when free, so no command appends meanwhile; while the desktop program holds it the
    // copy goes on: the ledger is copied through SQLite, the record files are read as they stand.
    auto lock = WriterLock::acquire(ctx.appDir);
    auto summary = backupAppDir(ctx.appDir, args->positional[0]);
    if (!summary) return failure(ctx, summary.error().message());
    ctx.out << "Files\tBytes\n" << summary->files << '\t' << summary->bytes << '\n';
    return kSuccess;
}

int runRestore(Context& ctx) {
    auto args = parseArgs(ctx, {}, {"yes"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const std::string archive = args->positional[0];
    // Checked before the question, so a bad archive is reported without asking anything.
    auto entries = checkBackupArchive(archive);
    if (!entries) return failure(ctx, entries.error().message());
    if (appDirHoldsData(ctx.appDir) && !args->option("yes"))
        return failure(ctx, "数据目录 " + ctx.appDir.string() + " 已有数据，恢复会整个替换它；确认替换请加 --yes");
    auto restored = restoreAppDir(ctx.appDir, archive);
    if (!restored) return failure(ctx, restored.error().message());
    ctx.out << "Files\n" << restored->files << '\n';
    if (!restored->keptOldContent.empty())
        ctx.err << "hefeng-cli: 数据已恢复；数据目录旁的文件未能全部移入，旧内容保留在 "
                << restored->keptOldContent.string() << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> backupCommands() {
    return {
        {"backup", false, runBackup},
        {"restore", true, runRestore},
    };
}

}  // namespace hf::cli
