#include <gtest/gtest.h>

#include <algorithm>

#include "interp/module/module.h"
#include "interp/module/moduletree.h"

namespace {

// A module tree built by hand: a root record with its list, records added
// below any record, code and import lists where a test wants them, and
// chains made as the loader makes them (linkTo).
class Tree {
public:
    Tree() { root.imports = new qModuleList(nullptr, &root, 1700, false); }

    qModule* add(qModule* importer, const char* name) {
        if (!importer->imports) importer->imports = new qModuleList(nullptr, importer, 1700, false);
        qModule* m = new qModule;
        m->name = name;
        m->importer = importer;
        importer->imports->modules.push_back(m);
        return m;
    }
    static qProc* giveCode(qModule* m) {
        m->proc = new qProc(m);
        m->proc->code = new qExModule(m);
        m->flags = 1;
        return m->proc;
    }
    // Destroys one record, as a failed load or a teardown does.
    static void destroy(qModule* m) {
        auto& list = m->importer->imports->modules;
        list.erase(std::find(list.begin(), list.end(), m));
        delete m;
    }

    // Declared last: destroyed first, with everything below it.
    qModule root;
};

std::vector<const qModule*> chainFrom(const qModule* first) {
    std::vector<const qModule*> chain;
    for (const qModule* m = first; m; m = m->next) {
        if (m->next) {
            EXPECT_EQ(m->next->prev, m);
        }
        chain.push_back(m);
    }
    return chain;
}

TEST(ModuleTreeTeardown, AFirstRecordHandsItsCodeAndListToTheNextRecordOutsideItsImports) {
    Tree t;
    qModule* a1 = t.add(&t.root, "A");
    qModule* x = t.add(&t.root, "X");
    qProc* proc = Tree::giveCode(a1);
    qModule* d = t.add(a1, "D");
    qModule* a2 = t.add(x, "A");
    a2->linkTo(a1);
    qModuleList* sharedList = a1->imports;
    ASSERT_EQ(sharedList->owner, a1);  // the later record is deeper

    Tree::destroy(a1);
    EXPECT_EQ(a2->prev, nullptr);
    EXPECT_EQ(a2->flags, 1);
    EXPECT_EQ(a2->proc, proc);
    EXPECT_EQ(proc->module, a2);
    EXPECT_EQ(proc->code->owner, a2);
    EXPECT_EQ(a2->exModule(), proc->code);
    EXPECT_EQ(a2->imports, sharedList);
    EXPECT_EQ(d->importer, a2);
    EXPECT_EQ(sharedList->owner, a2);
    EXPECT_EQ(d->importerDepth(), 3);
    // The rest of the tree frees the code once more only through a2: the
    // sanitizers watch the end of the test.
}

TEST(ModuleTreeTeardown, RecordsInsideTheGoneImportsFollowTheSuccessorsChain) {
    // m imports Y, which names m's file again (r); s names it from outside.
    Tree t;
    qModule* m = t.add(&t.root, "M");
    qModule* x = t.add(&t.root, "X");
    Tree::giveCode(m);
    qModule* y = t.add(m, "Y");
    qModule* r = t.add(y, "M");
    qModule* s = t.add(x, "M");
    qModule* s2 = t.add(x, "M");
    r->linkTo(m);
    s->linkTo(m);
    s2->linkTo(m);
    ASSERT_EQ(chainFrom(m), (std::vector<const qModule*>{m, r, s, s2}));

    Tree::destroy(m);
    EXPECT_EQ(chainFrom(s), (std::vector<const qModule*>{s, s2, r}));
    EXPECT_EQ(r->resolveLink(), s);
    EXPECT_EQ(y->importer, s);
    EXPECT_NE(s->exModule(), nullptr);
    EXPECT_EQ(r->exModule(), s->exModule());
    // m owned its list: it goes to the shallowest record left, the earlier
    // of s and s2 (depth 2; r now lies at 4).
    EXPECT_EQ(s->imports->owner, s);
}

TEST(ModuleTreeTeardown, AFirstRecordWithTheWholeChainInsideItsImportsTakesItAlong) {
    Tree t;
    qModule* m = t.add(&t.root, "M");
    Tree::giveCode(m);
    qModule* y = t.add(m, "Y");
    qModule* r = t.add(y, "M");
    r->linkTo(m);
    qModule* after = t.add(&t.root, "After");
    Tree::destroy(m);  // frees the code and the list, r with it
    ASSERT_EQ(t.root.imports->modules.size(), 1u);
    EXPECT_EQ(t.root.imports->modules[0], after);
}

TEST(ModuleTreeTeardown, TheSharedListGoesToTheShallowestRecordLeftEarliestFirst) {
    // C1 holds the code three levels down; C2 (depth 1) owns its list.
    Tree t;
    qModule* x = t.add(&t.root, "X");
    qModule* y = t.add(x, "Y");
    qModule* c1 = t.add(y, "C");
    Tree::giveCode(c1);
    t.add(c1, "D");
    qModule* c2 = t.add(&t.root, "C");
    qModule* c3 = t.add(x, "C");
    qModule* c4 = t.add(y, "C");
    qModule* c5 = t.add(x, "C");
    for (qModule* c : {c2, c3, c4, c5}) c->linkTo(c1);
    ASSERT_EQ(c1->imports->owner, c2);

    // Depths left: c1 3, c3 2, c4 3, c5 2: the earlier of the two at depth 2.
    Tree::destroy(c2);
    EXPECT_EQ(chainFrom(c1), (std::vector<const qModule*>{c1, c3, c4, c5}));
    EXPECT_EQ(c1->imports->owner, c3);

    // The owner is not the first record: handing the code over keeps it.
    qModuleList* list = c1->imports;
    Tree::destroy(c1);
    EXPECT_EQ(c3->imports, list);
    EXPECT_EQ(list->owner, c3);

    // The first record owns the list: its successor becomes the owner, and
    // a shallower record later in the chain takes it from there.
    Tree::destroy(c3);
    EXPECT_EQ(chainFrom(c4), (std::vector<const qModule*>{c4, c5}));
    EXPECT_EQ(list->owner, c5);
}

TEST(ModuleTreeTeardown, ImportTablesNeverKeepAGoneRecord) {
    // P's table names A; A's code goes on in A2 when A goes.
    Tree t;
    qModule* p = t.add(&t.root, "P");
    Tree::giveCode(p);
    qModule* a = t.add(p, "A");
    qModule* b = t.add(p, "B");
    Tree::giveCode(a);
    Tree::giveCode(b);
    qModule* other = t.add(&t.root, "Q");
    qModule* a2 = t.add(other, "A");
    a2->linkTo(a);
    qExModule* code = p->exModule();
    ASSERT_TRUE(p->attachImports(false));
    ASSERT_EQ(code->importCount, 2);
    ASSERT_EQ(code->imports[0], a);

    Tree::destroy(a);
    EXPECT_EQ(code->imports[0], nullptr);
    EXPECT_EQ(code->importedModule(0), nullptr);
    EXPECT_EQ(code->imports[1], b);
    // The next run's tables reach A's code through the records left.
    ASSERT_TRUE(p->attachImports(false));
    EXPECT_EQ(code->importCount, 1);
    EXPECT_EQ(code->imports[0], b);
    EXPECT_NE(a2->exModule(), nullptr);
}

TEST(ModuleTreeTeardown, ClearingFreesWithoutHandingOverAndLeavesTheChain) {
    Tree t;
    qModule* a1 = t.add(&t.root, "A");
    qModule* x = t.add(&t.root, "X");
    Tree::giveCode(a1);
    t.add(a1, "D");
    qModule* a2 = t.add(x, "A");
    qModule* a3 = t.add(x, "A");
    a2->linkTo(a1);
    a3->linkTo(a1);
    a2->clear();
    EXPECT_EQ(chainFrom(a1), (std::vector<const qModule*>{a1, a3}));
    EXPECT_TRUE(a2->name.empty());
    t.root.imports->clearAll();
    EXPECT_EQ(a1->proc, nullptr);
    EXPECT_EQ(a1->imports, nullptr);
    EXPECT_EQ(x->imports, nullptr);
    EXPECT_EQ(a1->next, nullptr);
}

TEST(ModuleTreeTeardown, AProcWithoutCodeFreesOnlyItself) {
    qModule m;
    qProc* p = new qProc(&m);
    m.proc = p;
    delete p;
    m.proc = nullptr;
    EXPECT_EQ(m.exModule(), nullptr);
}

}  // namespace
