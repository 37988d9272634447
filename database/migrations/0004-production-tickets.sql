-- Production tickets: each is stored, numbered, in the transaction that
-- claims or confirms its lines, and printed after the commit; 已打印否 is set
-- once the printing service has taken it. A station prints its own tickets
-- that are still unprinted when it starts.
CREATE TABLE T_出品小票 (
    ID {{ID}},
    部门代码 VARCHAR(6) NOT NULL,
    小票号 VARCHAR(4) NOT NULL,
    站点 VARCHAR(64) NOT NULL,
    小票内容 TEXT NOT NULL,
    出票时间 TEXT NOT NULL,
    已打印否 SMALLINT NOT NULL DEFAULT 0
);

CREATE INDEX ix_ticket_station_printed ON T_出品小票 (站点, 已打印否);

-- The production poll reads only the lines of its department that wait: the
-- just-placed ones (V_刚落单菜品明细) and the ones waiting for output (the
-- pending list and its per-item totals), however many lines the table keeps.
-- Partial indexes over exactly those conditions, which both engines use.
CREATE INDEX ix_consume_just_placed ON T_消费明细库 (出品部门代码, 落单序号)
    WHERE 出品状态 = '刚落单' AND 取消单否 = 0 AND 确认出品否 = 0;
CREATE INDEX ix_consume_pending_output ON T_消费明细库 (出品部门代码, 落单序号)
    WHERE 出品状态 = '待出品' AND 取消单否 = 0 AND 确认出品否 = 0;
