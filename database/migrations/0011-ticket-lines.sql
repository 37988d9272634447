-- The order lines each production ticket prints. A ticket whose lines are
-- no longer among the day's lines (a day close moved them to history) is
-- never printed: the day close deletes it with its lines, and a station
-- that meets one says so instead of printing it.
CREATE TABLE T_出品小票明细 (
    小票ID BIGINT NOT NULL,
    明细ID BIGINT NOT NULL,
    PRIMARY KEY (小票ID, 明细ID)
);

CREATE INDEX ix_ticket_line_line ON T_出品小票明细 (明细ID);

-- Tickets left unprinted before the last finished day close belong to the
-- closed day (earlier closes kept them); their lines are in history.
DELETE FROM T_出品小票 WHERE 已打印否 = 0
    AND 出票时间 < (SELECT MAX(结束时间) FROM S_日结状态 WHERE 结束时间 <> '');
