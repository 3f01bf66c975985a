/*
 * Builds a provisioning plan from a parameter file and an optional fence file without raising
 * errors to the caller. The whole file is checked, read into a config and turned into write
 * requests, and then the fence file is resolved, read and filtered. Failures land in Problems and
 * doubts in Warnings. KeysWrittenBy maps a list of write requests back to the setting keys they
 * set.
 */
#include "fleet/ProvisionPlan.h"

#include "core/AppError.h"
#include "core/IniText.h"
#include "fleet/FenceFile.h"
#include "fleet/ParamFileChecks.h"
#include "fleet/ProvisionResult.h"

#include <QFileInfo>

TProvisionPlanLoad LoadProvisionPlan(const QString& paramsFile, const QString& fenceFile, bool verifyOnly,
                                     bool requireEveryKey)
{
    // Every return hands back this one object; a plan may already hold its Writes when a later
    // step adds a problem.
    TProvisionPlanLoad load;
    TProvisionPlan& plan = load.Plan;
    plan.ParamsFile = paramsFile;
    plan.VerifyOnly = verifyOnly;
    // A run has no one to read boxes: the whole file is checked before anything is sent.
    const TParamFileCheck check = CheckParamFileForRun(paramsFile, requireEveryKey);
    load.Warnings = check.Warnings;
    load.Problems = check.Refusals;
    if (!check.Passed())
        return load;
    TIniText ini;
    QString reason;
    if (!QFileInfo(paramsFile).isFile() || !ini.LoadFile(paramsFile, &reason)) {
        // trimmed() drops the trailing space when the loader gave no reason.
        load.Problems << QStringLiteral("cannot read the parameter file \"%1\" %2").arg(paramsFile, reason).trimmed();
        return load;
    }
    try {
        const TAppParamsConfig config = TAppParamsConfig::ReadFrom(ini);
        plan.Wanted.FromConfig(config);
        // The same checks and order as Write All: a refused value sends nothing.
        plan.Writes = plan.Wanted.WriteAllRequests();
        // A fence file given to the call takes precedence over the one named in the parameters.
        // When neither yields a path, the plan carries writes only, with no fence warning.
        const QString fencePath = fenceFile.isEmpty() ? ResolveFenceFile(paramsFile, config.FenceFile) : fenceFile;
        if (fencePath.isEmpty())
            return load;
        const TFenceFileContents contents = ReadFenceFile(fencePath);
        if (!contents.IsValid()) {
            load.Problems << QStringLiteral("the fence file \"%1\" holds wrong lines:\n%2").arg(fencePath, contents.ProblemsText());
            return load;
        }
        // What became of a map program's areas is said before anything is written.
        for (const TFenceFileProblem& notice : contents.Notices)
            load.Warnings << QStringLiteral("%1: %2").arg(fencePath, notice.Text);
        plan.FenceFile = fencePath;
        plan.Fences = NonEmptyFences(contents.Fences);
        if (plan.Fences.isEmpty())
            load.Warnings << QStringLiteral("the fence file \"%1\" holds no fence").arg(fencePath);
    } catch (const EAppError& e) {
        // Any EAppError thrown while reading the config, the fences or their requests is reported
        // under the parameter file's path.
        load.Problems << QStringLiteral("%1: %2").arg(paramsFile, e.Message());
    }
    return load;
}

QStringList KeysWrittenBy(const QList<TCmdItem>& writes)
{
    QStringList keys;
    // The result follows SettingDefs order, and each key appears at most once thanks to the break.
    for (const TSettingDef& def : SettingDefs())
        for (const TCmdItem& w : writes) {
            if (w.RWFlag != 1 || w.CmdNo != def.CmdNo)
                continue;
            // For a setting with an entry, the first comma field after the text's first character
            // must match it. "?2,15" gives entry 2, and text that is not a number gives 0, which
            // matches no entry.
            if (def.Entry != 0 && w.ParamText.mid(1).split(',').value(0).toInt() != def.Entry)
                continue;
            keys << QString::fromLatin1(def.Key);
            break;
        }
    return keys;
}
