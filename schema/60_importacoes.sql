-- History of the commission statement imports: every run, every statement line with its
-- outcome, and every row a run wrote or changed with the values it had before, so that a whole
-- run can be undone. Every statement here can run again on a database that already has it:
-- upgradeDatabase() runs this file on databases created by earlier versions.

-- One row per import run.
CREATE TABLE IF NOT EXISTS importacoes (
    codigo          INT AUTO_INCREMENT PRIMARY KEY,
    momento         DATETIME NOT NULL,     -- when the run started
    operador        VARCHAR(30),           -- usuarios.nome
    arquivo         VARCHAR(255),          -- file name, without its folder
    sha256          CHAR(64),              -- checksum of the file's bytes
    seguradora      INT,                   -- clientes.codigo on the insurer route
    administradora  INT,                   -- adma.codigo on the administrator route
    origem          VARCHAR(70),           -- insurer or administrator name, as chosen
    layout          VARCHAR(30),           -- the layout's name ("QUALICORP", "Humana" ...)
    data_pgto       DATE,                  -- "Data Crédito" of the statement
    conta           VARCHAR(5),            -- contascorrente.conta credited
    linhas          INT,
    grupos          INT,
    creditos        INT,
    encargos        INT,
    receber_gravados INT,
    receber_baixados INT,
    total_pago      DOUBLE,
    situacao        CHAR(1) NOT NULL DEFAULT 'A', -- A stopped or running, C complete, D undone
    desfeita_em     DATETIME,
    desfeita_por    VARCHAR(30),
    layout_def      LONGTEXT,              -- the layout as the run used it (JSON of its columns)
    empresa         INT,                   -- empresa of the rows the run wrote
    enc_pme         DOUBLE,                -- production charges in force, percent
    enc_ind         DOUBLE,
    KEY ix_importacoes_sha256 (sha256),
    KEY ix_importacoes_data_pgto (data_pgto)
);

-- Added after the first databases had the table.
ALTER TABLE importacoes ADD COLUMN IF NOT EXISTS layout_def LONGTEXT,
    ADD COLUMN IF NOT EXISTS empresa INT, ADD COLUMN IF NOT EXISTS enc_pme DOUBLE,
    ADD COLUMN IF NOT EXISTS enc_ind DOUBLE;

-- Every line of a run's statement, with the outcome of its group.
CREATE TABLE IF NOT EXISTS importacoes_linhas (
    codigo          INT AUTO_INCREMENT PRIMARY KEY,
    importacao      INT NOT NULL,          -- importacoes.codigo
    linha           INT,                   -- row of the sheet
    retorno         INT,                   -- retorno.codigo the line had
    grupo           INT,                   -- retorno.codigo of its group's first line
    apolice         VARCHAR(20),
    parcela         INT,
    valor_base      DOUBLE,
    valor_doc       DOUBLE,
    data_baixa      DATE,
    nome            VARCHAR(50),
    resultado       VARCHAR(30),           -- the group's outcome (retorno.obs)
    producao        INT,                   -- seguros.codigo matched; NULL when none
    KEY ix_importacoes_linhas_grupo (importacao, grupo),
    KEY ix_importacoes_linhas_producao (producao, parcela)
);

-- A line looked up by its sheet row (a line written off again with a proposal chosen by hand).
CREATE INDEX IF NOT EXISTS ix_importacoes_linhas_linha ON importacoes_linhas (importacao, linha);

-- Every row a run inserted (operacao I, antes NULL), changed (A) or deleted (E), with the row
-- as it was before (a JSON object of its columns) and a digest of the row as the run left it
-- (NULL when the run left no such row; none for retorno, which every import rewrites).
CREATE TABLE IF NOT EXISTS importacoes_alteracoes (
    codigo          INT AUTO_INCREMENT PRIMARY KEY,
    importacao      INT NOT NULL,          -- importacoes.codigo
    tabela          VARCHAR(30) NOT NULL,
    chave           INT NOT NULL,          -- the row's key in tabela
    operacao        CHAR(1) NOT NULL,
    antes           LONGTEXT,
    depois          CHAR(32),
    pendente        TINYINT NOT NULL DEFAULT 1, -- depois still to be taken
    UNIQUE KEY ix_importacoes_alteracoes_linha (importacao, tabela, chave)
);
-- The import now writes each record once, with its digest (pendente 0), so nothing looks the
-- pending records up any more; the index only slowed every record down.
ALTER TABLE importacoes_alteracoes DROP INDEX IF EXISTS ix_importacoes_alteracoes_pendente;

-- Every look-up of a row's records reads the index alone.
ALTER TABLE importacoes_alteracoes DROP INDEX IF EXISTS ix_importacoes_alteracoes_chave;
CREATE INDEX IF NOT EXISTS ix_importacoes_alteracoes_tabela
    ON importacoes_alteracoes (tabela, chave, operacao, importacao);

-- The receivable each docreceber row of the history was before its run, as the reconciliation
-- looks for it: by due month, and by insurer, document and installment. A table of its own, so
-- that the many ledger and retorno records of a run carry no index entries for it.
CREATE TABLE IF NOT EXISTS importacoes_receber (
    alteracao       INT PRIMARY KEY,       -- importacoes_alteracoes.codigo
    cliente         INT,
    doc             VARCHAR(20),
    parc            INT,
    vencto          DATE,
    KEY ix_importacoes_receber_vencto (vencto),
    KEY ix_importacoes_receber_chave (cliente, doc, parc)
);
-- The records made before it existed, taken from the rows kept as JSON; the import fills it
-- for its own records, so only records after the newest one it holds can be missing.
INSERT INTO importacoes_receber (alteracao, cliente, doc, parc, vencto)
SELECT codigo, JSON_VALUE(antes, '$.cliente'), JSON_VALUE(antes, '$.doc'),
       JSON_VALUE(antes, '$.parc'), JSON_VALUE(antes, '$.vencto')
FROM importacoes_alteracoes
WHERE tabela = 'docreceber' AND antes IS NOT NULL
  AND codigo > (SELECT COALESCE(MAX(alteracao), 0) FROM importacoes_receber);
-- Earlier versions kept the same as generated columns of every record.
ALTER TABLE importacoes_alteracoes DROP INDEX IF EXISTS ix_importacoes_alteracoes_vencto,
    DROP INDEX IF EXISTS ix_importacoes_alteracoes_receber,
    DROP COLUMN IF EXISTS receber_cliente, DROP COLUMN IF EXISTS receber_doc,
    DROP COLUMN IF EXISTS receber_parc, DROP COLUMN IF EXISTS receber_vencto;
