-- Commission statement layouts, kept as data: where each field of an insurer's or
-- administrator's statement is, how its keys are cleaned, how its lines are grouped and matched
-- to proposals and how the receivable is recorded. The import builds its layout from a row;
-- rules that are no columns (fixed rates, lifetime installments, the supervisor credit) stay in
-- the program, chosen by `regra`. Existing databases get this table, with the rows below, when
-- they are upgraded.

CREATE TABLE layoutsextrato (
    codigo            INT AUTO_INCREMENT PRIMARY KEY,
    nome              VARCHAR(40) NOT NULL,
    origem            CHAR(1) NOT NULL DEFAULT 'S',      -- S insurer, A administrator, M multi-insurer sheet
    fonte             VARCHAR(60) NOT NULL DEFAULT '',   -- clientes.fantasia or adma.nome it applies to
    fonteinicio       CHAR(1) NOT NULL DEFAULT 'N',      -- S: every name that begins with fonte
    antigo            CHAR(1) NOT NULL DEFAULT 'N',      -- S: the source's layout when "Novo Layout" is unticked
    historico         VARCHAR(40) NOT NULL DEFAULT '',   -- the import's audit text after "Baixar "
    linhainicial      INT NOT NULL DEFAULT 2,
    colchave          INT NOT NULL DEFAULT 1,            -- reading stops at the first empty key
    colchavepme       INT NOT NULL DEFAULT 0,            -- key column when "PME" is ticked; 0: colchave
    coldata           INT NOT NULL DEFAULT 0,            -- 0: no such column
    datainteira       CHAR(1) NOT NULL DEFAULT 'N',      -- S: the date is the whole text, not its first 10 characters
    colnome           INT NOT NULL DEFAULT 0,
    colparcela        INT NOT NULL DEFAULT 0,
    colbase           VARCHAR(40) NOT NULL DEFAULT '',   -- one or more columns, summed: "13,16"
    colpago           INT NOT NULL DEFAULT 0,
    chaveespaco       CHAR(1) NOT NULL DEFAULT 'N',      -- S: key = text before the first blank; lines without one are skipped
    chaveprefixo      VARCHAR(20) NOT NULL DEFAULT '',   -- the cut below applies only to keys beginning with it
    chaveinicio       INT NOT NULL DEFAULT 1,            -- first character kept (1-based)
    chavetamanho      INT NOT NULL DEFAULT 0,            -- characters kept; 0: to the end
    chavetrim         CHAR(1) NOT NULL DEFAULT 'N',      -- S: blanks around the key removed
    marcador          VARCHAR(30) NOT NULL DEFAULT '',   -- retorno.obs of every line read
    somentepagas      CHAR(1) NOT NULL DEFAULT 'N',      -- S: a line is kept only when its paid amount is above 0
    ignorabasezero    CHAR(1) NOT NULL DEFAULT 'N',      -- S: lines with base 0 are dropped
    agrupamento       CHAR(1) NOT NULL DEFAULT 'P',      -- P key and installment, C key only
    tamanhogrupo      INT NOT NULL DEFAULT 0,            -- keys grouped and matched by their first N characters
    busca             VARCHAR(20) NOT NULL DEFAULT 'PROPOSTA_CONTRATO', -- ADM_PROPOSTA, CONTRATO, PROPOSTA_CONTRATO, PREFIXO, PROPOSTA
    creditoseguradora CHAR(1) NOT NULL DEFAULT 'S',      -- S: the existing-credit check includes the insurer
    modo              CHAR(1) NOT NULL DEFAULT 'R',      -- R replace the receivable, B settle the one found
    chavereceber      VARCHAR(10) NOT NULL DEFAULT 'DOC', -- DOC, NF, DOC_NF, NF_PME (nf for line 01, doc otherwise)
    parcmaxpme        INT NOT NULL DEFAULT 6,            -- last installment earning the proposal's rate, line 01
    parcmax           INT NOT NULL DEFAULT 6,            -- the same, other lines
    taxapositiva      CHAR(1) NOT NULL DEFAULT 'S',      -- S: only when that rate is above 0
    regra             VARCHAR(20) NOT NULL DEFAULT '',   -- whose rules kept in the program apply; '' none
    importacoes       INT NOT NULL DEFAULT 0,            -- imports run with this layout
    UNIQUE KEY ux_layoutsextrato_nome (nome)
);

INSERT INTO layoutsextrato (nome, origem, fonte, fonteinicio, antigo, historico, linhainicial,
    colchave, colchavepme, coldata, datainteira, colnome, colparcela, colbase, colpago,
    chaveespaco, chaveprefixo, chaveinicio, chavetamanho, chavetrim, marcador, somentepagas,
    ignorabasezero, agrupamento, tamanhogrupo, busca, creditoseguradora, modo, chavereceber,
    parcmaxpme, parcmax, taxapositiva, regra) VALUES
('QUALICORP', 'A', 'QUALICORP', 'N', 'N', 'QUALICORP', 2, 2, 0, 3, 'N', 12, 22, '16', 20,
    'N', '', 1, 0, 'N', '', 'N', 'S', 'C', 0, 'ADM_PROPOSTA', 'S', 'R', 'DOC', 1, 1, 'N', 'QUALICORP'),
('AFFIX', 'A', 'AFFIX', 'N', 'N', 'AFFIX', 2, 6, 0, 9, 'N', 0, 11, '14', 17,
    'N', '', 1, 0, 'N', '', 'N', 'S', 'C', 0, 'ADM_PROPOSTA', 'S', 'R', 'DOC', 0, 0, 'N', 'AFFIX'),
('UNIHOSP', 'S', 'UNIHOSP', 'N', 'N', 'UniHosp', 10, 2, 0, 9, 'N', 0, 6, '14', 15,
    'N', 'ODC', 4, 10, 'S', 'OK', 'N', 'N', 'P', 0, 'CONTRATO', 'S', 'B', 'NF', 4, 4, 'S', 'UNIHOSP'),
('HUMANA', 'S', 'HUMANA', 'S', 'N', 'Humana', 2, 1, 0, 10, 'N', 2, 8, '12', 13,
    'N', '', 1, 0, 'S', '', 'N', 'N', 'P', 0, 'PROPOSTA_CONTRATO', 'S', 'R', 'NF_PME', 5, 5, 'N', 'HUMANA'),
('HUMANA ANTIGO', 'S', 'HUMANA', 'S', 'S', 'Humana', 2, 10, 0, 19, 'N', 14, 22, '25', 28,
    'N', '', 1, 0, 'S', '', 'N', 'N', 'P', 0, 'PROPOSTA_CONTRATO', 'S', 'R', 'NF_PME', 5, 5, 'N', 'HUMANA ANTIGO'),
('GEAP', 'S', 'GEAP SAUDE', 'N', 'N', 'Geap', 24, 5, 0, 14, 'N', 2, 19, '13,16', 22,
    'N', '', 1, 0, 'S', '', 'N', 'N', 'P', 0, 'CONTRATO', 'N', 'R', 'NF', 2, 2, 'N', 'GEAP'),
('SUL AMERICA', 'S', 'SUL AMERICA', 'N', 'N', 'SulAmerica', 2, 25, 0, 1, 'N', 6, 8, '10', 11,
    'N', '', 1, 0, 'S', '', 'N', 'N', 'P', 0, 'PROPOSTA_CONTRATO', 'S', 'R', 'NF_PME', 6, 6, 'S', 'SUL AMERICA'),
('HAPVIDA', 'S', 'HAPVIDA', 'S', 'N', 'Hapvida', 2, 16, 8, 11, 'N', 0, 18, '12', 15,
    'N', '', 1, 0, 'N', '', 'S', 'N', 'P', 12, 'PREFIXO', 'S', 'R', 'DOC_NF', 4, 4, 'S', 'HAPVIDA'),
('MEDPLAN', 'S', 'MEDPLAN', 'S', 'N', 'MEDPLAN', 2, 10, 0, 19, 'N', 14, 22, '25', 28,
    'N', '', 3, 20, 'S', '', 'N', 'N', 'P', 0, 'PROPOSTA_CONTRATO', 'S', 'B', 'DOC', 4, 3, 'N', 'MEDPLAN'),
('ADMS', 'M', '', 'N', 'N', 'Adms', 6, 4, 0, 9, 'S', 0, 16, '17', 23,
    'S', '', 1, 0, 'N', '', 'N', 'N', 'P', 0, 'PROPOSTA', 'S', 'B', 'DOC', 3, 3, 'S', 'ADMS');
