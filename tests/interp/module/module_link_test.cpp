#include <gtest/gtest.h>

#include <memory>

#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/module/function.h"
#include "interp/module_bytes.h"
#include "values/file/datafile.h"
#include "values/var/var.h"

namespace {

using namespace modbytes;

// Module records that own compiled modules read from bytes, and the import
// tables between them, as the program window's tree provides them.
class Modules {
public:
    qExModule* add(const char* name, const Body& body) {
        auto record = std::make_unique<qModule>();
        record->name = name;
        record->proc = new qProc(record.get());
        record->proc->code = readModule(moduleBody(body));
        EXPECT_NE(record->proc->code, nullptr) << name;
        if (record->proc->code) record->proc->code->owner = record.get();
        records_.push_back(std::move(record));
        return records_.back()->proc->code;
    }
    qModule* record(int i) { return records_[static_cast<std::size_t>(i)].get(); }
    void imports(qExModule* m, std::initializer_list<int> which) {
        ASSERT_TRUE(m->setImportCount(static_cast<int>(which.size())));
        int k = 0;
        for (int i : which) m->imports[k++] = record(i);
    }

private:
    std::vector<std::unique_ptr<qModule>> records_;
};

Bytes typedMain(const char* var, int type) {
    return B().u8(13).name("MAIN").i16(-1).i16(1).add(modbytes::var(var, type)).i16(4).i16(1).add(opList({{END_BODY, 0}})).b;
}

TEST(ModuleLink, ReferencesBindByModuleNameAndArguments) {
    Modules t;
    qExModule* m = t.add("Prog", {{mainBody({"x"}), reference("Lib.MAIN", -1), reference("g", 2), reference("g", -1),
                                   reference("Other.g", 2)}});
    qExModule* lib = t.add("Lib", {{mainBody({"x"}), procedure("g", 3)}});
    qExModule* other = t.add("Other", {{mainBody({"y"}), procedure("g", 2)}});
    t.imports(m, {1, 2});
    ASSERT_TRUE(m->link());

    // "MAIN" after a module name is that module's main body.
    EXPECT_EQ(m->procs[1]->boundModule, lib);
    EXPECT_EQ(m->procs[1]->boundIndex, 0);
    // Two declared parameters pass over Lib's g of three.
    EXPECT_EQ(m->procs[2]->boundModule, other);
    EXPECT_EQ(m->procs[2]->boundIndex, 1);
    // No declaration: the first import's g, whose count is adopted.
    EXPECT_EQ(m->procs[3]->boundModule, lib);
    EXPECT_EQ(m->procs[3]->argCount, 3);
    EXPECT_EQ(m->procs[3]->varCount, 1);
    EXPECT_EQ(m->procs[4]->boundModule, other);

    // Variable paths: a bound reference, a colon, a name.
    EXPECT_EQ(m->findVariableByPath("Lib.MAIN:x", false), lib->procs[0]->vars[0]);
    EXPECT_EQ(m->findVariableByPath("x", false), m->procs[0]->vars[0]);
    EXPECT_EQ(m->findVariableByPath(":x", false), nullptr);
    EXPECT_EQ(m->findVariableByPath("Lib.MAIN:", false), nullptr);
    EXPECT_EQ(m->findVariableByPath("Nobody:x", false), nullptr);
    EXPECT_EQ(m->findVariableByPath("", false), nullptr);

    // A relink that drops references forgets the adopted count.
    m->dropImports(true);
    EXPECT_EQ(m->procs[3]->routedModule, nullptr);
    EXPECT_EQ(m->procs[3]->argCount, -1);
    EXPECT_EQ(m->procs[3]->varCount, 0);
}

TEST(ModuleLink, UnresolvedReferencesFailAfterAllAreTried) {
    Modules t;
    qExModule* m = t.add("Prog", {{mainBody({}), reference("Nope.MAIN", -1), reference("g", -1)}});
    t.add("Lib", {{mainBody({}), procedure("g", 0)}});
    t.imports(m, {1});
    EXPECT_FALSE(m->link());
    // The one that could be bound was bound all the same.
    EXPECT_NE(m->procs[2]->boundModule, nullptr);
}

TEST(ModuleLink, SharedGlobalsJoinByNameAndCompatibleType) {
    Modules t;
    qExModule* m = t.add("Prog", {{mainBody({})}});
    qExModule* a = t.add("A", {{typedMain("count", 5)}, {}, {0}});
    qExModule* b = t.add("B", {{typedMain("count", 2)}, {}, {0}});
    qExModule* c = t.add("C", {{typedMain("count", 16)}, {}, {0}});
    qVar* ownOfB = b->procs[0]->vars[0];
    t.imports(m, {1, 2, 3});
    ASSERT_TRUE(m->link());
    // String and real are both below 8: B uses A's variable.
    EXPECT_EQ(b->procs[0]->vars[0], a->procs[0]->vars[0]);
    // A function reference and a real do not share.
    EXPECT_EQ(c->procs[0]->vars[0], c->globalList->entries[0].sharedVar);
    EXPECT_NE(c->procs[0]->vars[0], a->procs[0]->vars[0]);
    // Dropping the imports gives each main body its own variable back.
    m->dropImports(true);
    EXPECT_EQ(b->procs[0]->vars[0], ownOfB);
}

TEST(ModuleLink, RoutesNeedEqualArgumentCounts) {
    for (int args : {1, 2}) {
        Modules t;
        qExModule* m = t.add("Prog", {{mainBody({}), procedure("f", 1), procedure("g", args)}, {}, {}, {{1, 2, 0}}});
        EXPECT_EQ(m->link(), args == 1) << args;
    }
}

TEST(ModuleLink, DataFilesOfTheWholeTreeAreClosed) {
    Modules t;
    qExModule* m = t.add("Prog", {{typedMain("f", 1), reference("g", -1)}});
    qExModule* lib = t.add("Lib", {{typedMain("h", 1), procedure("g", 0)}});
    t.imports(m, {1});
    std::vector<qDataFile*> files;
    for (qExModule* x : {m, lib}) {
        qVar* v = x->procs[0]->vars[0];
        auto* file = new qDataFile(tempFile(std::string("data_") + x->procs[0]->vars[0]->name + ".bin"), true);
        v->value = file;
        file->open();
        ASSERT_TRUE(file->isOpen());
        files.push_back(file);
    }
    m->closeAllDataFiles();
    for (qDataFile* file : files) EXPECT_FALSE(file->isOpen());
}

TEST(ModuleLink, UnbindingFromAModule) {
    Modules t;
    qExModule* m = t.add("Prog", {{mainBody({}), reference("g", -1)}});
    qExModule* lib = t.add("Lib", {{mainBody({}), procedure("g", 0)}});
    t.imports(m, {1});
    ASSERT_TRUE(m->link());
    EXPECT_TRUE(m->unbindFromModule(lib));
    EXPECT_EQ(m->procs[1]->boundModule, nullptr);
    EXPECT_FALSE(m->unbindFromModule(lib));
}

}  // namespace
